/*
 * Registers the conditions, rules and state machines of this module with the event controller,
 * whose process id is passed in. registerAll() is the single entry; it builds rule entries on the
 * heap, sends them as signals and keeps no pointer to them. A DAC test command becomes a trigger,
 * and the rule that answers modes 1 and 2 depends on the state of TestFilterMachine. Partner, line
 * service and temperature changes arrive as triggers too and alter conditions;
 * FanTemperatureMachine uses the temperature condition for the error it reports to DQNProcess.
 */
#include "YevEvents.h"

#include "EventController.h"
#include "GenericUtils.h"
#include "LibraryForm.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"
#include "TokenActionRegistrationSignal.h"
#include "UserCondsRegistrationSignal.h"

namespace
{
using namespace YevEvents;

// The library form shifts the token, so the DAC test is 35500 + 21800 = 57300 there.
constexpr int32_t TOKEN_OFFSET = LIBRARY_FORM ? 35500 : 0;
constexpr int32_t TOKEN_DAC_TEST = TOKEN_OFFSET + 21800;
constexpr const char* CLIENT = "RemoteAnalogOutClient";
constexpr const char* DQN = "DQNProcess";
constexpr int32_t INTERNAL_EVENT_TYPE = 'x';
constexpr int32_t CONDITION_OPTION = 290;
constexpr int32_t CONDITION_HOT = 14;
constexpr int32_t TRIGGER_OPTION = 248;
constexpr int32_t TRIGGER_OPTION_INTERNAL = 249;
constexpr int32_t TRIGGER_94 = 94;
constexpr int32_t TRIGGER_229 = 229;
constexpr int32_t TRIGGER_TEST_2 = 535;
constexpr int32_t TRIGGER_TEST_1 = 534;
constexpr int32_t TRIGGER_TEST_OFF = 536;
constexpr int32_t REPLY_IN_ANALYSIS = 2601;
constexpr int32_t EVENT_DQN_ERROR = 82;
constexpr int32_t ERROR_OVERTEMPERATURE = 26010;
constexpr const char* ANALYSIS = "TestFilterAnalysis";
constexpr const char* IDLE = "TestFilterIdle";

void send(int32_t controller, RuleBaseEntry* entry)
{
    OSUtil::Send(new RBERegistrationSignal(entry), controller);
}

RuleBaseEntry* rule(int32_t trigger, const char* trueState = nullptr)
{
    auto* entry = new RuleBaseEntry(trigger);
    if (trueState != nullptr)
        entry->insertTrueState(trueState);
    return entry;
}

void sendForward(int32_t controller, int32_t trigger, int32_t to)
{
    RuleBaseEntry* entry = rule(trigger);
    entry->addAction(new SendInternalTrigger(to));
    send(controller, entry);
}

// A DAC test of mode: refused during an analysis, else passed to the client with the test condition set.
void sendTest(int32_t controller, int32_t trigger, int32_t mode)
{
    RuleBaseEntry* refused = rule(trigger, ANALYSIS);
    refused->setReply(0, REPLY_IN_ANALYSIS);
    send(controller, refused);
    // Same trigger as the refused rule but tied to the other state, so the machine's state decides
    // which of the two applies.
    RuleBaseEntry* allowed = rule(trigger, IDLE);
    allowed->addAction(new SendInternalEvent(CLIENT, EVENT_DAC_TEST, mode, INTERNAL_EVENT_TYPE));
    allowed->addAction(new SetCondition(CONDITION_DAC_TEST));
    send(controller, allowed);
}
}  // namespace

void YevEvents::registerAll(int32_t controller)
{
    EventController::setConditions({CONDITION_OPTION});
    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(CONDITION_OPTION, "Yev");
    OSUtil::Send(options, controller);
    sendForward(controller, TRIGGER_OPTION, TRIGGER_OPTION_INTERNAL);
    GenericUtils::RegisterNotReadyCondition("test DAC", CONDITION_DAC_TEST, 8, -1);
    GenericUtils::RegisterNotReadyCondition("rem ana partner", CONDITION_NO_ANALOG_OUT_PARTNER, 9, -1);
    GenericUtils::RegisterNotReadyCondition("ana in partner", CONDITION_NO_LINE_SERVICE, 12, -1);
    GenericUtils::RegisterFilterDefault("Test", CONDITION_DAC_TEST, 26000, 26001);
    GenericUtils::RegisterFilterDefault("NoRemAnaPartner", CONDITION_NO_ANALOG_OUT_PARTNER, 26002, 26002);
    GenericUtils::RegisterFilterDefault("NoAnaInPartner", CONDITION_NO_LINE_SERVICE, 26004, 26004);
    GenericUtils::RegisterPermanentErrorDefault("OverTemp", CONDITION_OVERTEMPERATURE, 26003, 26003);
    sendForward(controller, TRIGGER_94, TRIGGER_229);

    // One token with three values: each value gets its own trigger, for example 2 leads to 535 and
    // 0 to 536.
    const int32_t tests[][2] = {{2, TRIGGER_TEST_2}, {1, TRIGGER_TEST_1}, {0, TRIGGER_TEST_OFF}};
    for (const auto& [value, trigger] : tests)
    {
        auto* action = new TokenActionRegistrationSignal(TOKEN_DAC_TEST, trigger, "");
        action->setReply(0, value);
        OSUtil::Send(action, controller);
    }
    // The rules of sendTest() refer to these states by name, so both sides must use the same
    // constants. IDLE lists no condition, which leaves it the cases ANALYSIS does not claim.
    sendStateMachine(controller, "TestFilterMachine", {{.name = ANALYSIS, .oneTrue = {29, 30, 32}}, {.name = IDLE}});
    sendTest(controller, TRIGGER_TEST_2, 2);
    sendTest(controller, TRIGGER_TEST_1, 1);
    // Switching off names no state, so unlike modes 1 and 2 it is not refused during an analysis.
    // It sends mode 0 and clears the condition that starting a test has set.
    RuleBaseEntry* off = rule(TRIGGER_TEST_OFF);
    off->addAction(new SendInternalEvent(CLIENT, EVENT_DAC_TEST, 0, INTERNAL_EVENT_TYPE));
    off->addAction(new ClearCondition(CONDITION_DAC_TEST));
    send(controller, off);

    // The sign tells the two triggers of a pair apart: 541 passes the overtemperature condition as
    // it is and 542 its negative, which stand for setting and clearing it.
    const int32_t changes[][2] = {{537, -CONDITION_NO_ANALOG_OUT_PARTNER}, {538, CONDITION_NO_ANALOG_OUT_PARTNER},
                                  {539, -CONDITION_NO_LINE_SERVICE},       {540, CONDITION_NO_LINE_SERVICE},
                                  {541, CONDITION_OVERTEMPERATURE},        {542, -CONDITION_OVERTEMPERATURE}};
    for (const auto& [trigger, change] : changes)
    {
        RuleBaseEntry* entry = rule(trigger);
        entry->addConditionChanges({change});
        send(controller, entry);
    }
    // Each state reports on entry, error 26010 for the first and 0 for the second, so the receiver
    // is told of changes and not of every status.
    sendStateMachine(
        controller, "FanTemperatureMachine",
        {{.name = "FanTemperatureError",
          .oneTrue = {CONDITION_OVERTEMPERATURE, CONDITION_HOT},
          .entry = {new SendInternalEvent(DQN, EVENT_DQN_ERROR, ERROR_OVERTEMPERATURE, INTERNAL_EVENT_TYPE)}},
         {.name = "FanTemperatureOK", .entry = {new SendInternalEvent(DQN, EVENT_DQN_ERROR, 0, INTERNAL_EVENT_TYPE)}}});
}
