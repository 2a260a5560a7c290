#include "FracColRules.h"

#include "EventController.h"
#include "GenericUtils.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RegisterNotReadyBitSig.h"
#include "RegisterStartFilterSig.h"
#include "SystemStmSender.h"
#include "UserCondsRegistrationSignal.h"

namespace
{
using namespace SystemStm;
using namespace FracColRules;

constexpr const char* MAIN = "PelkoFracColMain";
// The block's event groups: a member of the groups of mask 4, a sender to those of mask 6.
constexpr uint32_t MEMBER_GROUPS = 4;
constexpr uint32_t SENDER_GROUPS = 6;
constexpr int32_t CONDITION_PREPARE = 307;
constexpr int32_t CONDITION_STARTING = 290;
constexpr int32_t TRIGGER_SERVICE_ON = 569;
constexpr int32_t TRIGGER_SERVICE_OFF = 570;
constexpr int32_t COLLECTION_NOT_READY_BIT = 9;
constexpr uint32_t SERVICE_MODE_NOT_READY_INDEX = 10;
constexpr uint32_t TUBING_INVALID_NOT_READY_INDEX = 11;

Action toMain(int32_t event) { return internalEvent(MAIN, event); }
RuleDef on(int32_t trigger, Actions actions) { return RuleDef{trigger, {}, {}, std::move(actions)}; }
// Service mode refused, the command answered, while the named state is not active.
RuleDef refuseUnless(const char* state, int32_t replyCode)
{
    return RuleDef{TRIGGER_SERVICE_ON, {}, {state}, {}, 0, replyCode};
}

const Rules startUpRules = {on(94, {trigger(229), toMain(EVENT_STARTUP)}), on(4, {toMain(EVENT_STARTUP_DONE)})};

const Rules conditionRules = {
    on(248, {trigger(249)}),
    on(567, {clear(CONDITION_TUBING_INVALID)}),
    on(568, {set(CONDITION_TUBING_INVALID)}),
    on(7, {clear(CONDITION_SERVICE_MODE)}),
    on(TRIGGER_SERVICE_OFF, {clear(CONDITION_SERVICE_MODE)}),
};

const MachineDef serviceMachine = {"FraColService",
                                   {{.name = "FraColServiceActive",
                                     .oneTrue = {CONDITION_SERVICE_MODE},
                                     .stateEvent = 38011,
                                     .entry = {toMain(EVENT_SERVICE_ACTIVE)}},
                                    {.name = "FraColServiceIdle", .stateEvent = 38010, .entry = {toMain(EVENT_SERVICE_DONE)}}}};

// Each command completes when the machine reaches the state it asks for.
const Tokens serviceTokens = {{TOKEN_SERVICE_ON, TRIGGER_SERVICE_ON, "FraColServiceActive"},
                              {TOKEN_SERVICE_OFF, TRIGGER_SERVICE_OFF, "FraColServiceIdle"}};

const Rules serviceRules = {
    RuleDef{TRIGGER_SERVICE_ON,
            {"NoAbort", "NoReset", "NoLeak", "NoAnalysis", "PelkoRobotReady"},
            {},
            {set(CONDITION_SERVICE_MODE)}},
    refuseUnless("NoAbort", 708),
    refuseUnless("NoReset", 711),
    refuseUnless("NoLeak", 701),
    refuseUnless("PelkoRobotReady", 714),
    refuseUnless("NoAnalysis", 101),
};
}  // namespace

void FracColRules::registerWith(int32_t eventControllerPid, int32_t collectionPid)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    EventController::registerGroupMember(block, MEMBER_GROUPS);
    EventController::registerGroupSender(block, SENDER_GROUPS);
    EventController::setConditions({CONDITION_PREPARE, CONDITION_STARTING, CONDITION_TUBING_INVALID});
    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(CONDITION_PREPARE, "PrepFC");
    OSUtil::Send(options, eventControllerPid);

    const SystemStmSender sender(eventControllerPid);
    sender.rules(startUpRules);
    OSUtil::Send(new RegisterNotReadyBitSig(COLLECTION_NOT_READY_BIT), collectionPid);
    GenericUtils::RegisterNotReadyCondition("ServiceMode", CONDITION_SERVICE_MODE, SERVICE_MODE_NOT_READY_INDEX, -1);
    GenericUtils::RegisterNotReadyCondition("TubingInvalid", CONDITION_TUBING_INVALID, TUBING_INVALID_NOT_READY_INDEX,
                                            -1);
    OSUtil::Send(new RegisterStartFilterSig(38002, 38002, COLLECTION_NOT_READY_BIT), collectionPid);
    GenericUtils::RegisterFilterDefault("ServiceMode", CONDITION_SERVICE_MODE, 38001, 38001);
    GenericUtils::RegisterFilterDefault("TubingInvalid", CONDITION_TUBING_INVALID, 38000, 38000);
    sender.rules(conditionRules);
    sender.machine(serviceMachine);
    sender.tokens(serviceTokens);
    sender.rules(serviceRules);
}
