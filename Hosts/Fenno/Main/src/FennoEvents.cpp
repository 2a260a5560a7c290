#include "FennoEvents.h"

#include "EventController.h"
#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"
#include "StateMachine.h"
#include "TokenActionRegistrationSignal.h"
#include "UserCondsRegistrationSignal.h"

#include <initializer_list>
#include <string>

namespace
{
constexpr int32_t INTERNAL = 'x';
constexpr const char* LEFT = "FennoPeltierLeft";
constexpr const char* RIGHT = "FennoPeltierRight";
constexpr const char* TEMP = "FennoTemp";
constexpr const char* SETPOINT = "FennoSetpoint";
constexpr const char* FAN = "FennoFan";
constexpr const char* COLUMN = "FennoColumn";
const std::initializer_list<const char*> NOT_IN_FAULT = {"StatLeak", "StatShutdown", "PermanentError"};

StateChangeAction* event(const char* process, int32_t number, int32_t parameter = 0)
{
    return new SendInternalEvent(process, number, parameter, INTERNAL);
}

StateChangeAction* trigger(int32_t number)
{
    return new SendInternalTrigger(number);
}

struct Rule
{
    int32_t trigger;
    std::initializer_list<int32_t> conditions = {};
    std::initializer_list<StateChangeAction*> actions = {};
    std::initializer_list<const char*> trueStates = {};
    std::initializer_list<const char*> falseStates = {};
    int32_t reply = 0;
};

void send(int32_t eventController, const Rule& rule)
{
    auto* entry = new RuleBaseEntry(rule.trigger);
    entry->addConditionChanges(rule.conditions);
    for (StateChangeAction* action : rule.actions)
        entry->addAction(action);
    for (const char* state : rule.trueStates)
        entry->insertTrueState(state);
    for (const char* state : rule.falseStates)
        entry->insertFalseState(state);
    if (rule.reply != 0)
        entry->setReply(0, rule.reply);
    OSUtil::Send(new RBERegistrationSignal(entry), eventController);
}

void machine(int32_t eventController, const char* name, std::initializer_list<StateDefinition> states)
{
    OSUtil::Send(new STMRegistrationSignal(makeStateMachine(name, states)), eventController);
}

void defineRegistrations(int32_t eventController)
{
    EventController::setConditions({290, 291, 293});
    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(290, "MCT");
    options->addCondition(316, "LeftColumnId");
    options->addCondition(317, "RightColumnId");
    OSUtil::Send(options, eventController);

    struct NotReady
    {
        const char* name;
        uint32_t condition;
        uint32_t bit;
    };
    for (const NotReady& row : {NotReady{"ThermoOff", 293, 8}, NotReady{"LeftTempTooLow", 298, 9},
                                NotReady{"LeftTempTooHigh", 299, 10}, NotReady{"LeftHeatUp", 300, 11},
                                NotReady{"LeftCoolDown", 301, 12}, NotReady{"RightTempTooLow", 302, 13},
                                NotReady{"RightTempTooHigh", 303, 14}, NotReady{"RightHeatUp", 304, 15},
                                NotReady{"RightCoolDown", 305, 16}, NotReady{"LeftEquilibration", 306, 17},
                                NotReady{"RightEquilibration", 307, 18}, NotReady{"TempPartner", 325, 19},
                                NotReady{"DoorOpen", 310, 21}, NotReady{"ColumnValveMap", 320, 24}})
        GenericUtils::RegisterNotReadyCondition(row.name, row.condition, row.bit, -1);
    GenericUtils::RegisterFilterDefault("ThermoOff", 293, 32010, 11);
    GenericUtils::RegisterFilterDefault("ColumnValveMap", 320, 32063, 16);
    GenericUtils::RegisterFilterDefault("TempPartner", 325, 32015, 18);
    GenericUtils::RegisterPermanentErrorDefault("ValveUnsupported", 326, 32131, 19);

    struct TokenAction
    {
        int32_t token;
        int32_t off;
        int32_t on;
    };
    for (const TokenAction& row : {TokenAction{21406, 535, 536}, TokenAction{21407, 570, 571},
                                   TokenAction{21213, 538, 537}, TokenAction{21400, 548, 547},
                                   TokenAction{21403, 554, 553}, TokenAction{21202, 585, 584},
                                   TokenAction{21204, 587, 586}})
        for (const int32_t value : {0, 1})
        {
            auto* action = new TokenActionRegistrationSignal(row.token, value == 0 ? row.off : row.on, "");
            action->setReply(0, value);
            OSUtil::Send(action, eventController);
        }
    struct Query
    {
        int32_t token;
        const char* machine;
    };
    for (const Query& row : {Query{21410, "ThermoSTM"}, Query{21409, "ThermoSTM"}, Query{21402, "CondensateSTM"},
                             Query{21609, "ValveTempSTM"}, Query{21604, "CvmValidSTM"}})
    {
        auto* query = new TokenActionRegistrationSignal(row.token);
        query->addCondition(row.machine);
        OSUtil::Send(query, eventController);
    }
}

void defineRules(int32_t eventController)
{
    const Rule rules[] = {
        {50, {-291}},
        {248, {}, {trigger(249)}},
        {536, {}, {trigger(91)}},
        {536, {292}, {}, {}, NOT_IN_FAULT},
        {536, {-293}, {}, {}, {"StatLeak", "StatShutdown", "PermanentError", "ThermoControlled"}},
        {536, {}, {}, {"StatLeak"}, {}, 32018},
        {536, {}, {}, {"StatShutdown"}, {}, 32019},
        // A leak or a shutdown is a permanent error too: each answers its own code.
        {536, {}, {}, {"PermanentError"}, {"StatLeak", "StatShutdown"}, 32016},
        {535, {-292, 293}},
        {1, {-292, 293}},
        {91, {}, {event(LEFT, 128), event(RIGHT, 128), event(TEMP, 128)}},
        {570, {-318}},
        {571, {318}},
        {50, {}, {trigger(536)}, {"ThermoAutoOn"}},
        {274, {}, {trigger(536)}, {}, {"Error"}},
        {273, {}, {trigger(535)}},
        {537, {294}},
        {538, {-294}},
        {539, {295}},
        {540, {-295}},
        {541, {296}},
        {542, {-296}},
        {545, {297}},
        {546, {-297}},
        {558, {300, -301, -298, -299, -306, -293}, {}, {}, {"LeftPeltierOff"}},
        {559, {301, -300, -298, -299, -306, -293}, {}, {}, {"LeftPeltierOff"}},
        {560, {298, -300, -301, -299, -306}, {}, {}, {"LeftPeltierOff"}},
        {561, {299, -300, -301, -298, -306}, {}, {}, {"LeftPeltierOff"}},
        {567, {306, -300, -301, -298, -299}},
        {562, {-300, -301, -298, -299, -306}, {event(COLUMN, 135)}},
        {544, {-300, -301, -298, -299, -306}, {event(COLUMN, 132)}},
        {563, {304, -305, -302, -303, -307, -293}, {}, {}, {"RightPeltierOff"}},
        {564, {305, -304, -302, -303, -307, -293}, {}, {}, {"RightPeltierOff"}},
        {565, {302, -304, -305, -303, -307}, {}, {}, {"RightPeltierOff"}},
        {566, {303, -304, -305, -302, -307}, {}, {}, {"RightPeltierOff"}},
        {568, {307, -304, -305, -302, -303}},
        {569, {-304, -305, -302, -303, -307}, {event(COLUMN, 136)}},
        {546, {-304, -305, -302, -303, -307}},
        {572, {}, {new SendEvent('V', 32040, 0)}},
        {573, {}, {new SendEvent('V', 32041, 0)}},
        {574, {}, {new SendEvent('V', 32042, 0)}},
        {575, {}, {new SendEvent('V', 32043, 0)}},
        {547, {312}, {event(TEMP, 139)}},
        {548, {-312}, {event(TEMP, 140)}},
        {549, {313}},
        {550, {-313}},
        {553, {309}},
        {554, {-309}},
        {557, {311}},
        {551, {308}},
        {552, {-308}},
        {556, {310}},
        {555, {-310}},
        {592, {326}},
        {594, {327}},
        {593, {-327}},
        {578, {319}},
        {579, {-319}},
        {581, {320}},
        {580, {-320}},
        {583, {321}},
        {582, {-321}},
        {576, {316}},
        {577, {317}},
        {585, {-322}},
        {584, {322}},
        {587, {-323}},
        {586, {323}},
        {591, {325}},
        {590, {-325}},
        {588, {324}},
        {589, {-324}},
    };
    for (const Rule& rule : rules)
        send(eventController, rule);
}

void defineMachines(int32_t eventController)
{
    machine(eventController, "FennoStartupSTM",
            {{.name = "FennoWaitStartup", .oneTrue = {291, 177}}, {.name = "FennoStartupDone", .entry = {trigger(4)}}});
    machine(eventController, "FennoResetSTM",
            {{.name = "FennoWaitReset", .oneTrue = {175}}, {.name = "FennoResetDone", .entry = {trigger(229)}}});
    machine(eventController, "ThermoSTM",
            {{.name = "ThermoOn", .allTrue = {292}, .userId = 1, .stateEvent = 32001},
             {.name = "ThermoOff", .userId = 0, .stateEvent = 32000}});
    machine(eventController, "ThermoAutoOnSTM", {{.name = "ThermoAutoOn", .allTrue = {318}}, {.name = "NoThermoAutoOn"}});
    machine(eventController, "ThermoControlledSTM",
            {{.name = "ThermoUnsepUncontrolled", .allFalse = {294, 295}},
             {.name = "ThermoSepUncontrolled", .allTrue = {294}, .allFalse = {295, 296}},
             {.name = "ThermoControlled"}});
    machine(eventController, "SeparatedSTM",
            {{.name = "Separated", .allTrue = {294}, .entry = {event(SETPOINT, 129)}},
             {.name = "NotSeparated", .entry = {event(SETPOINT, 130)}}});
    machine(eventController, "LeftPeltierSTM",
            {{.name = "LeftPeltierOn", .allTrue = {292, 295}, .entry = {trigger(543), event(LEFT, 131), event(FAN, 131)}},
             {.name = "LeftPeltierOff", .entry = {trigger(544), event(LEFT, 132), event(FAN, 132)}}});
    machine(eventController, "RightPeltierSTM",
            {{.name = "RightPeltierSeparatedOn", .allTrue = {292, 294, 296}, .entry = {trigger(545)}},
             {.name = "RightPeltierUnseparatedOn", .allTrue = {292, 295}, .allFalse = {294}, .entry = {trigger(545)}},
             {.name = "RightPeltierOff", .entry = {trigger(546)}}});
    machine(eventController, "RightPeltierFilterSTM",
            {{.name = "RightPeltierFilteredOn", .allTrue = {297}, .entry = {event(RIGHT, 133), event(FAN, 133)}},
             {.name = "RightPeltierFilteredOff", .entry = {event(RIGHT, 134), event(FAN, 134)}}});
    machine(eventController, "CondensateSTM",
            {{.name = "CondensateOn", .allTrue = {312, 313}, .entry = {trigger(213)}, .userId = 1},
             {.name = "CondensateHold", .allTrue = {312, 115}, .userId = 2},
             {.name = "CondensateOff", .entry = {trigger(221)}, .userId = 0}});
    machine(eventController, "DoorSTM",
            {{.name = "DoorSensNotPresent", .allFalse = {311}},
             {.name = "DoorOpen", .allTrue = {308}, .stateEvent = 32005},
             {.name = "DoorClosed", .stateEvent = 32004}});
    machine(eventController, "DoorNotReadySTM",
            {{.name = "DoorNotReady", .allTrue = {311, 308, 309}, .entry = {trigger(556)}},
             {.name = "DoorReady", .entry = {trigger(555)}}});
    machine(eventController, "ValvePresentSTM",
            {{.name = "ValveNotPresent", .allTrue = {189}, .stateEvent = 32006},
             {.name = "ValvePresent", .stateEvent = 32007}});
    machine(eventController, "ValveUnsupportedSTM",
            {{.name = "ValveUnsupported", .allTrue = {326}, .entry = {new SendEvent('E', 32130, 0)}},
             {.name = "ValveSupported"}});
    machine(eventController, "ValveTempSTM",
            {{.name = "ValveTempViolation", .allTrue = {327}, .userId = 1, .stateEvent = 32027},
             {.name = "ValveTempOk", .userId = 0, .stateEvent = 32026}});
    machine(eventController, "CvmValidSTM",
            {{.name = "CvmValid", .allTrue = {319}, .userId = 1, .stateEvent = 32061},
             {.name = "CvmInvalid", .userId = 0, .stateEvent = 32060}});
    machine(eventController, "CvmNotReadySTM",
            {{.name = "CvmNotReady", .allTrue = {263}, .allFalse = {321, 319}, .entry = {trigger(581)}},
             {.name = "CvmReady", .entry = {trigger(580)}}});
    machine(eventController, "LeftRemoteTempSTM",
            {{.name = "LeftRemoteTemp", .allTrue = {322}, .entry = {event(SETPOINT, 137, 1)}},
             {.name = "NoLeftRemoteTemp", .entry = {event(SETPOINT, 137, 0)}}});
    machine(eventController, "RightRemoteTempSTM",
            {{.name = "RightRemoteTemp", .allTrue = {323}, .entry = {event(SETPOINT, 138, 1)}},
             {.name = "NoRightRemoteTemp", .entry = {event(SETPOINT, 138, 0)}}});
    machine(eventController, "TempPartnerReadySTM",
            {{.name = "TempPartnerSepNotReady", .allTrue = {294}, .allFalse = {324}, .oneTrue = {322, 323},
              .entry = {trigger(591)}},
             {.name = "TempPartnerUnsepNotReady", .allTrue = {322}, .allFalse = {294, 324}, .entry = {trigger(591)}},
             {.name = "TempPartnerReady", .entry = {trigger(590)}}});
}
}  // namespace

void defineFennoEvents(int32_t eventController)
{
    defineRegistrations(eventController);
    defineRules(eventController);
    defineMachines(eventController);
}
