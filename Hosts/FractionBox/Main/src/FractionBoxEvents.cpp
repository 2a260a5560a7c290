#include "FractionBoxEvents.h"

#include "EventController.h"
#include "FractionBoxValve.h"
#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"
#include "TokenActionRegistrationSignal.h"
#include "UserCondsRegistrationSignal.h"

#include <initializer_list>

namespace
{
constexpr const char* VALVE = "FractionBoxValve";
constexpr int32_t INTERNAL_EVENT_TYPE = 'x';
constexpr int32_t CONDITION_OPTION = 290;
constexpr int32_t CONDITION_PURGING = 291;
constexpr int32_t CONDITION_FLUSHING = 292;
constexpr int32_t CONDITION_AUTO_FLUSH = 293;
constexpr int32_t CONDITION_SERVICE = 294;
constexpr int32_t CONDITION_ERROR = 4;
constexpr std::initializer_list<int32_t> ANALYSIS = {29, 30, 32};
constexpr uint32_t NOT_READY_PURGE = 8;
constexpr uint32_t NOT_READY_SERVICE = 9;
constexpr int32_t TRIGGER_ERROR = 1;
constexpr int32_t TRIGGER_ABORT = 44;
constexpr int32_t TRIGGER_BUSY = 91;
constexpr int32_t TRIGGER_RUN_ABORT = 7;
constexpr int32_t TRIGGER_PURGE_INTERNAL = 534;
constexpr int32_t TRIGGER_PURGE_HOST = 535;
constexpr int32_t TRIGGER_PURGE_OFF_REQUEST = 536;
constexpr int32_t EVENT_PURGE_ENDED = 27023;
constexpr int32_t TRIGGER_FLUSH_INTERNAL = 538;
constexpr int32_t TRIGGER_FLUSH_AUTO = 539;
constexpr int32_t TRIGGER_FLUSH_HOST = 540;
constexpr int32_t TRIGGER_FLUSH_OFF_REQUEST = 541;
constexpr int32_t EVENT_FLUSH_ENDED = 27033;
constexpr int32_t HOST_EVENT = 'V';
constexpr int32_t TRIGGER_SERVICE_ON_REQUEST = 543;
constexpr int32_t TRIGGER_SERVICE_OFF_REQUEST = 544;
constexpr int32_t TRIGGER_RESET_REQUEST = 94;
constexpr int32_t TRIGGER_RESET_DONE = 229;
constexpr int32_t TRIGGER_RESET = 248;
constexpr int32_t TRIGGER_RESET_INTERNAL = 249;

RuleBaseEntry* rule(int32_t trigger, const char* trueState = nullptr, const char* falseState = nullptr)
{
    auto* entry = new RuleBaseEntry(trigger);
    if (trueState != nullptr)
        entry->insertTrueState(trueState);
    if (falseState != nullptr)
        entry->insertFalseState(falseState);
    return entry;
}

void send(int32_t controllerPid, RuleBaseEntry* entry)
{
    OSUtil::Send(new RBERegistrationSignal(entry), controllerPid);
}

void sendRefusal(int32_t controllerPid, int32_t trigger, const char* state, int32_t replyCode)
{
    RuleBaseEntry* entry = rule(trigger, state);
    entry->setReply(0, replyCode);
    send(controllerPid, entry);
}

void sendValveEvent(int32_t controllerPid, int32_t trigger, const char* falseState, int32_t event)
{
    RuleBaseEntry* entry = rule(trigger, nullptr, falseState);
    entry->addAction(new SendInternalEvent(VALVE, event, 0, INTERNAL_EVENT_TYPE));
    send(controllerPid, entry);
}

// A command of the token with argument 0 = value fires the trigger and completes in the state.
TokenActionRegistrationSignal* token(int32_t number, int32_t value, int32_t trigger, const char* completion)
{
    auto* action = new TokenActionRegistrationSignal(number, trigger, completion);
    action->setReply(0, value);
    return action;
}

void sendConditions(int32_t controllerPid, int32_t trigger, const char* falseState, std::initializer_list<int32_t> conditions)
{
    RuleBaseEntry* entry = rule(trigger, nullptr, falseState);
    entry->addConditionChanges(conditions);
    send(controllerPid, entry);
}

// Purging on request (from a host command unit or from inside the module), off request and end, with the
// purge filter's refusals.
void definePurge(int32_t controllerPid)
{
    OSUtil::Send(token(FractionBoxValve::TOKEN_PURGE, 0, TRIGGER_PURGE_OFF_REQUEST, "PurgeOff"), controllerPid);
    TokenActionRegistrationSignal* on = token(FractionBoxValve::TOKEN_PURGE, 1, 0, "PurgeOff");
    on->setTriggers(TRIGGER_PURGE_HOST, TRIGGER_PURGE_INTERNAL);
    OSUtil::Send(on, controllerPid);

    sendStateMachine(
        controllerPid, "PurgeSTM",
        {{.name = "PurgeOn",
          .allTrue = {CONDITION_PURGING},
          .entry = {new SendInternalEvent(VALVE, FractionBoxValve::EVENT_PURGE_ON, 0, INTERNAL_EVENT_TYPE)},
          .stateEvent = 27021},
         {.name = "PurgeOff", .stateEvent = 27020}});
    sendStateMachine(controllerPid, "PurgeFilterSTM",
                     {{.name = "NoPurgeWhileError", .allTrue = {CONDITION_ERROR}},
                      {.name = "NoPurgeWhileAnalysis", .oneTrue = ANALYSIS},
                      {.name = "NoPurgeWhileService", .allTrue = {CONDITION_SERVICE}},
                      {.name = "PurgeAllowed"}});

    sendRefusal(controllerPid, TRIGGER_PURGE_HOST, "NoPurgeWhileError", 27025);
    sendRefusal(controllerPid, TRIGGER_PURGE_HOST, "NoPurgeWhileAnalysis", 27026);
    sendRefusal(controllerPid, TRIGGER_PURGE_HOST, "NoPurgeWhileService", 27027);
    RuleBaseEntry* allowed = rule(TRIGGER_PURGE_HOST, "PurgeAllowed", "PurgeOn");
    allowed->addAction(new SendInternalTrigger(TRIGGER_BUSY));
    allowed->addAction(new SetCondition(CONDITION_PURGING));
    send(controllerPid, allowed);
    sendConditions(controllerPid, TRIGGER_PURGE_INTERNAL, nullptr, {CONDITION_PURGING});
    RuleBaseEntry* off = rule(TRIGGER_PURGE_OFF_REQUEST, nullptr, "PurgeOff");
    off->addAction(new SendInternalEvent(VALVE, FractionBoxValve::EVENT_PURGE_OFF, 0, INTERNAL_EVENT_TYPE));
    off->addAction(new SendEvent(HOST_EVENT, EVENT_PURGE_ENDED, 0));
    send(controllerPid, off);
    sendConditions(controllerPid, FractionBoxValve::TRIGGER_PURGE_DONE, nullptr, {-CONDITION_PURGING});
    sendValveEvent(controllerPid, TRIGGER_ERROR, "PurgeOff", FractionBoxValve::EVENT_PURGE_OFF);
    sendValveEvent(controllerPid, TRIGGER_RUN_ABORT, "PurgeOff", FractionBoxValve::EVENT_PURGE_OFF);
}

// Flushing on request (from a host command unit or from inside the module), off request and end, with
// the flush filter's refusals.
void defineFlush(int32_t controllerPid)
{
    OSUtil::Send(token(FractionBoxValve::TOKEN_FLUSH, 0, TRIGGER_FLUSH_OFF_REQUEST, "FlushOff"), controllerPid);
    TokenActionRegistrationSignal* on = token(FractionBoxValve::TOKEN_FLUSH, 1, 0, "FlushOff");
    on->setTriggers(TRIGGER_FLUSH_HOST, TRIGGER_FLUSH_INTERNAL);
    OSUtil::Send(on, controllerPid);

    sendStateMachine(
        controllerPid, "FlushSTM",
        {{.name = "FlushOn",
          .allTrue = {CONDITION_FLUSHING},
          .entry = {new SendInternalEvent(VALVE, FractionBoxValve::EVENT_FLUSH_ON, 0, INTERNAL_EVENT_TYPE)}},
         {.name = "FlushAuto",
          .allTrue = {CONDITION_AUTO_FLUSH},
          .entry = {new SendInternalEvent(VALVE, FractionBoxValve::EVENT_FLUSH_ON, 1, INTERNAL_EVENT_TYPE)}},
         {.name = "FlushOff"}});
    sendStateMachine(controllerPid, "FlushFilterSTM",
                     {{.name = "NoFlushWhileError", .allTrue = {CONDITION_ERROR}},
                      {.name = "NoFlushWhileAnalysis", .oneTrue = ANALYSIS},
                      {.name = "NoFlushWhileService", .allTrue = {CONDITION_SERVICE}},
                      {.name = "FlushAllowed"}});

    sendRefusal(controllerPid, TRIGGER_FLUSH_HOST, "NoFlushWhileError", 27035);
    sendRefusal(controllerPid, TRIGGER_FLUSH_HOST, "NoFlushWhileAnalysis", 27036);
    sendRefusal(controllerPid, TRIGGER_FLUSH_HOST, "NoFlushWhileService", 27037);
    RuleBaseEntry* allowed = rule(TRIGGER_FLUSH_HOST, "FlushAllowed", "FlushAuto");
    allowed->addAction(new SendInternalTrigger(TRIGGER_BUSY));
    allowed->addAction(new SetCondition(CONDITION_FLUSHING));
    send(controllerPid, allowed);
    sendConditions(controllerPid, TRIGGER_FLUSH_INTERNAL, "FlushAuto", {CONDITION_FLUSHING});
    sendConditions(controllerPid, TRIGGER_FLUSH_AUTO, "FlushOn", {CONDITION_AUTO_FLUSH});
    sendConditions(controllerPid, FractionBoxValve::TRIGGER_FLUSH_DONE, nullptr, {-CONDITION_FLUSHING, -CONDITION_AUTO_FLUSH});
    RuleBaseEntry* off = rule(TRIGGER_FLUSH_OFF_REQUEST, nullptr, "FlushOff");
    off->addAction(new SendInternalEvent(VALVE, FractionBoxValve::EVENT_FLUSH_OFF, 0, INTERNAL_EVENT_TYPE));
    off->addAction(new SendEvent(HOST_EVENT, EVENT_FLUSH_ENDED, 0));
    send(controllerPid, off);
    sendValveEvent(controllerPid, TRIGGER_ERROR, "FlushOff", FractionBoxValve::EVENT_FLUSH_OFF);
    sendValveEvent(controllerPid, TRIGGER_RUN_ABORT, "FlushOff", FractionBoxValve::EVENT_FLUSH_OFF);
}
}  // namespace

void defineFractionBoxEvents(int32_t controllerPid)
{
    EventController::setConditions({CONDITION_OPTION});
    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(CONDITION_OPTION, "FractionBox");
    OSUtil::Send(options, controllerPid);
    GenericUtils::RegisterNotReadyCondition("Purge", CONDITION_PURGING, NOT_READY_PURGE, -1);
    GenericUtils::RegisterNotReadyCondition("Service Mode", CONDITION_SERVICE, NOT_READY_SERVICE, -1);

    RuleBaseEntry* resetRequest = rule(TRIGGER_RESET_REQUEST);
    resetRequest->addAction(new SendInternalTrigger(TRIGGER_RESET_DONE));
    send(controllerPid, resetRequest);
    RuleBaseEntry* reset = rule(TRIGGER_RESET);
    reset->addAction(new SendInternalTrigger(TRIGGER_RESET_INTERNAL));
    send(controllerPid, reset);
    RuleBaseEntry* abort = rule(TRIGGER_ABORT);
    abort->addAction(new SendInternalTrigger(TRIGGER_PURGE_OFF_REQUEST));
    abort->addAction(new SendInternalTrigger(TRIGGER_FLUSH_OFF_REQUEST));
    abort->addAction(new SendInternalTrigger(TRIGGER_SERVICE_OFF_REQUEST));
    send(controllerPid, abort);

    definePurge(controllerPid);
    defineFlush(controllerPid);

    OSUtil::Send(token(FractionBoxValve::TOKEN_SERVICE, 0, TRIGGER_SERVICE_OFF_REQUEST, "ServiceModeOff"), controllerPid);
    OSUtil::Send(token(FractionBoxValve::TOKEN_SERVICE, 1, TRIGGER_SERVICE_ON_REQUEST, "ServiceModeOn"), controllerPid);
    auto* query = new TokenActionRegistrationSignal(FractionBoxValve::TOKEN_SERVICE_QUERY);
    query->addCondition("ServiceModeSTM");
    OSUtil::Send(query, controllerPid);

    sendStateMachine(controllerPid, "ServiceModeSTM",
                     {{.name = "ServiceModeOn", .allTrue = {CONDITION_SERVICE}, .userId = 1, .stateEvent = 27041},
                      {.name = "ServiceModeOff", .stateEvent = 27040}});
    sendStateMachine(controllerPid, "ServiceFilterSTM",
                     {{.name = "NoServiceWhileError", .allTrue = {CONDITION_ERROR}},
                      {.name = "NoServiceWhileAnalysis", .oneTrue = ANALYSIS},
                      {.name = "NoServiceWhilePurging", .allTrue = {CONDITION_PURGING}},
                      {.name = "NoServiceWhileFlushing", .oneTrue = {CONDITION_FLUSHING, CONDITION_AUTO_FLUSH}},
                      {.name = "ServiceAllowed"}});

    sendRefusal(controllerPid, TRIGGER_SERVICE_ON_REQUEST, "NoServiceWhileError", 27045);
    sendRefusal(controllerPid, TRIGGER_SERVICE_ON_REQUEST, "NoServiceWhileAnalysis", 27046);
    sendRefusal(controllerPid, TRIGGER_SERVICE_ON_REQUEST, "NoServiceWhilePurging", 27047);
    sendRefusal(controllerPid, TRIGGER_SERVICE_ON_REQUEST, "NoServiceWhileFlushing", 27048);
    RuleBaseEntry* on = rule(TRIGGER_SERVICE_ON_REQUEST, "ServiceAllowed", "ServiceModeOn");
    on->addAction(new SendExternalTrigger(TRIGGER_BUSY));
    on->addAction(new SendInternalEvent(VALVE, FractionBoxValve::EVENT_SERVICE_ON, 0, INTERNAL_EVENT_TYPE));
    send(controllerPid, on);
    RuleBaseEntry* set = rule(FractionBoxValve::TRIGGER_SERVICE_ON);
    set->addAction(new SetCondition(CONDITION_SERVICE));
    send(controllerPid, set);
    sendValveEvent(controllerPid, TRIGGER_SERVICE_OFF_REQUEST, "ServiceModeOff", FractionBoxValve::EVENT_SERVICE_OFF);
    RuleBaseEntry* clear = rule(FractionBoxValve::TRIGGER_SERVICE_OFF);
    clear->addAction(new ClearCondition(CONDITION_SERVICE));
    send(controllerPid, clear);
    sendValveEvent(controllerPid, TRIGGER_ERROR, "ServiceModeOff", FractionBoxValve::EVENT_SERVICE_OFF);
}
