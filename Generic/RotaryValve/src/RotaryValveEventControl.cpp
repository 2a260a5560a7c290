#include "RotaryValveEventControl.h"

#include "Assertion.h"
#include "EventController.h"
#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RotaryValveCommandTable.h"
#include "RotaryValveTokens.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"
#include "TokenActionRegistrationSignal.h"
#include "UserCondsRegistrationSignal.h"

#include <initializer_list>
#include <string>

namespace
{
constexpr const char* OPTION_NAMES[] = {"Valve", "Valve1", "Valve2"};
constexpr const char* NAME_PREFIXES[] = {"VLV1", "VLV1", "VLV2"};
constexpr int32_t INTERNAL_EVENT = 'x';

// Condition bits by valve index.
constexpr uint32_t C_OPTION[] = {173, 173, 174};
constexpr uint32_t C_RESET_BUSY[] = {175, 175, 176};
constexpr uint32_t C_INIT_BUSY[] = {177, 177, 178};
constexpr uint32_t C_MISSING_ARMED[] = {181, 181, 182};
constexpr uint32_t C_LOAD_WAIT[] = {183, 184, 185};
constexpr uint32_t C_INJ_WAIT[] = {186, 187, 188};
constexpr uint32_t C_NOT_DETECTED[] = {189, 189, 190};
constexpr uint32_t C_MISSING[] = {191, 191, 192};
constexpr uint32_t C_FAILED[] = {193, 193, 194};
constexpr uint32_t C_LOCKED[] = {198, 198, 199};
constexpr uint32_t C_REMOTE_NOT_ALLOWED[] = {200, 200, 201};
constexpr uint32_t C_ANY_FAILED = 195;
constexpr uint32_t C_ALWAYS = 1;

// Trigger ids by valve index.
constexpr int32_t T_OPTION[] = {345, 345, 346};
constexpr int32_t T_RESET_DONE[] = {347, 347, 348};
constexpr int32_t T_INIT_DONE[] = {349, 349, 350};
constexpr int32_t T_PRESENT[] = {354, 354, 355};
constexpr int32_t T_LOAD_WAIT_ON[] = {356, 358, 360};
constexpr int32_t T_LOAD_WAIT_OFF[] = {357, 359, 361};
constexpr int32_t T_INJ_WAIT_ON[] = {362, 364, 366};
constexpr int32_t T_INJ_WAIT_OFF[] = {363, 365, 367};
constexpr int32_t T_MISSING_ON[] = {368, 368, 370};
constexpr int32_t T_MISSING_OFF[] = {369, 369, 371};
constexpr int32_t T_FAILED[] = {372, 372, 373};
constexpr int32_t T_LOCK[] = {376, 376, 378};
constexpr int32_t T_UNLOCK[] = {377, 377, 379};
constexpr int32_t T_REMOTE_LOCK_OFF[] = {380, 380, 381};
constexpr int32_t T_REMOTE_LOCK_ON[] = {382, 382, 383};
constexpr int32_t T_REMOTE_ALLOWED[] = {384, 384, 385};
constexpr int32_t T_REMOTE_NOT_ALLOWED[] = {386, 386, 387};
constexpr int32_t T_ERROR = 2;
constexpr int32_t T_INIT_DONE_ALL = 47;
constexpr int32_t T_CLEAR_ERROR = 91;
constexpr int32_t T_RESET = 94;
constexpr int32_t T_ANY_FAILED_ON = 374;
constexpr int32_t T_ANY_FAILED_OFF = 375;

constexpr int32_t IEV_RESET = 44;
constexpr int32_t IEV_ERROR = 55;
constexpr int32_t EVENT_UNLOCK = 80;
constexpr int32_t EVENT_LOCK = 81;
constexpr int32_t REPLY_IN_ANALYSIS = 851;

// Sends the registrations of one valve, in order.
class Registrar
{
public:
    Registrar(int32_t v, int32_t pid) : v(v), pid(pid), prefix(NAME_PREFIXES[v]) {}

    void rule(int32_t trigger, std::initializer_list<StateChangeAction*> actions, const char* trueState = nullptr,
              std::initializer_list<const char*> falseStates = {}, int32_t replyCode = 0) const
    {
        auto* entry = new RuleBaseEntry(trigger);
        for (StateChangeAction* action : actions)
            entry->addAction(action);
        if (trueState != nullptr)
            entry->insertTrueState(trueState);
        for (const char* state : falseStates)
            entry->insertFalseState(state);
        if (replyCode != 0)
            entry->setReply(0, replyCode);
        OSUtil::Send(new RBERegistrationSignal(entry), pid);
    }

    StateChangeAction* toValve(int32_t event) const
    {
        return new SendInternalEvent(RotaryValveCommandTable::valveProcessName(v), event, 0, INTERNAL_EVENT);
    }

    void machine(const std::string& name, std::initializer_list<StateDefinition> states) const
    {
        sendStateMachine(pid, name, states);
    }

    const int32_t v;
    const int32_t pid;
    const std::string prefix;
};

int32_t c(const uint32_t (&bits)[3], int32_t v)
{
    return static_cast<int32_t>(bits[v]);
}
}  // namespace

void RotaryValveEventControl::setMissingIds(int32_t notReady, int32_t second, int32_t filterB, int32_t filterA)
{
    missingNotReadyId = notReady;
    missingSecondId = second;
    missingFilterB = filterB;
    missingFilterA = filterA;
    missingSet = true;
}

void RotaryValveEventControl::setWaitIds(int32_t loadWait, int32_t injWait, int32_t extra)
{
    loadWaitNotReadyId = loadWait;
    injWaitNotReadyId = injWait;
    waitExtraId = extra;
    waitSet = true;
}

void RotaryValveEventControl::setFailedIds(int32_t first, int32_t filterB, int32_t filterA)
{
    failedFirstId = first;
    failedFilterB = filterB;
    failedFilterA = filterA;
    failedSet = true;
}

void RotaryValveEventControl::setRemoteIds(int32_t valveIndex, int32_t locked, int32_t unlocked, int32_t allowed,
                                           int32_t notAllowed)
{
    Remote& entry = remote[static_cast<size_t>(valveIndex)];
    entry.lockedStateEvent = locked;
    entry.unlockedStateEvent = unlocked;
    entry.allowedStateEvent = allowed;
    entry.notAllowedStateEvent = notAllowed;
    entry.set = true;
}

void RotaryValveEventControl::defineRotaryValveEvents(int32_t v, int32_t eventControllerPid) const
{
    const Registrar r(v, eventControllerPid);
    const std::string& p = r.prefix;

    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(C_OPTION[v], OPTION_NAMES[v]);
    OSUtil::Send(options, eventControllerPid);
    r.rule(T_OPTION[v], {new SetCondition(C_OPTION[v])});
    if (v != 2)
    {
        if (!failedSet)
        {
            PANIC("not configured");
            return;
        }
        GenericUtils::RegisterPermanentErrorDefault("ValveFailed", C_ANY_FAILED, failedFilterA, failedFilterB);
    }
    if (missingSet)
    {
        GenericUtils::RegisterFilter(p + "Missing", C_MISSING[v], missingFilterA, missingFilterB, 0, p + " missing", 0);
        GenericUtils::RegisterNotReadyCondition(p + "Missing", C_MISSING[v], static_cast<uint32_t>(missingNotReadyId),
                                                -1);
    }
    if (waitSet)
    {
        const int32_t extra = waitExtraId != 0 ? waitExtraId : -1;
        GenericUtils::RegisterNotReadyCondition(p + "LoadWait", C_LOAD_WAIT[v],
                                                static_cast<uint32_t>(loadWaitNotReadyId), extra);
        GenericUtils::RegisterNotReadyCondition(p + "InjWait", C_INJ_WAIT[v], static_cast<uint32_t>(injWaitNotReadyId),
                                                extra);
    }
    EventController::setConditions({c(C_INIT_BUSY, v), c(C_MISSING_ARMED, v), c(C_NOT_DETECTED, v)});
    r.rule(T_INIT_DONE[v], {new SendInternalTrigger(T_INIT_DONE_ALL), new ClearCondition(C_INIT_BUSY[v])});
    r.rule(T_RESET, {new SetCondition(C_RESET_BUSY[v]), r.toValve(IEV_RESET)});
    r.rule(T_RESET_DONE[v], {new ClearCondition(C_RESET_BUSY[v])});
    r.rule(T_ERROR, {r.toValve(IEV_ERROR)});
    r.rule(T_PRESENT[v], {new ClearCondition(C_NOT_DETECTED[v])});

    r.machine(p + "MissingMachine", {{.name = p + "MissingStartup", .allTrue = {static_cast<int32_t>(C_ALWAYS)}},
                                     {.name = p + "Missing",
                                      .allTrue = {c(C_NOT_DETECTED, v), c(C_MISSING_ARMED, v)},
                                      .entry = {new SendInternalTrigger(T_MISSING_ON[v])},
                                      .exit = {new SendInternalTrigger(T_MISSING_OFF[v])}},
                                     {.name = p + "NotMissing"}});

    r.rule(T_MISSING_ON[v], {new SetCondition(C_MISSING[v])});
    r.rule(T_MISSING_OFF[v], {new ClearCondition(C_MISSING[v])});
    r.rule(T_LOAD_WAIT_ON[v], {new SetCondition(C_LOAD_WAIT[v])});
    r.rule(T_LOAD_WAIT_OFF[v], {new ClearCondition(C_LOAD_WAIT[v])});
    r.rule(T_INJ_WAIT_ON[v], {new SetCondition(C_INJ_WAIT[v])});
    r.rule(T_INJ_WAIT_OFF[v], {new ClearCondition(C_INJ_WAIT[v])});
    r.rule(T_FAILED[v], {new SetCondition(C_FAILED[v])});
    r.rule(T_RESET, {new ClearCondition(C_FAILED[v]), new SendInternalTrigger(T_CLEAR_ERROR)});
    if (v != 2)
    {
        r.rule(T_ANY_FAILED_ON, {new SetCondition(C_ANY_FAILED)});
        r.rule(T_ANY_FAILED_OFF, {new ClearCondition(C_ANY_FAILED), new SendInternalTrigger(T_CLEAR_ERROR)});
        r.machine("RotaryValveFailedMachine",
                  {{.name = "RotaryValveFailed",
                    .oneTrue = {c(C_FAILED, 1), c(C_FAILED, 2)},
                    .entry = {new SendInternalTrigger(T_ANY_FAILED_ON)}},
                   {.name = "RotaryValvesOK", .entry = {new SendInternalTrigger(T_ANY_FAILED_OFF)}}});
    }
    const Remote& ids = remote[static_cast<size_t>(v)];
    if (!ids.set)
    {
        PANIC("remote lock not configured");
        return;
    }
    const RotaryValveTokens& tokens = RotaryValveTokens::forIndex(v);
    auto* remoteQuery = new TokenActionRegistrationSignal(tokens.rlocQuery);
    remoteQuery->addCondition(p + "RemoteServicesMachine");
    OSUtil::Send(remoteQuery, eventControllerPid);
    for (const int32_t value : {0, 1})
    {
        auto* lock = new TokenActionRegistrationSignal(tokens.rloc, value == 0 ? T_REMOTE_LOCK_OFF[v] : T_REMOTE_LOCK_ON[v], "");
        lock->setReply(0, value);
        OSUtil::Send(lock, eventControllerPid);
    }
    r.rule(T_REMOTE_LOCK_OFF[v], {r.toValve(EVENT_UNLOCK)});
    r.rule(T_REMOTE_LOCK_ON[v], {r.toValve(EVENT_LOCK)}, nullptr, {"Analysis", "AnalysisPending"});
    r.rule(T_REMOTE_LOCK_ON[v], {}, "Analysis", {}, REPLY_IN_ANALYSIS);
    r.rule(T_REMOTE_LOCK_ON[v], {}, "AnalysisPending", {}, REPLY_IN_ANALYSIS);
    r.rule(T_REMOTE_ALLOWED[v], {new ClearCondition(C_REMOTE_NOT_ALLOWED[v])});
    r.rule(T_REMOTE_NOT_ALLOWED[v], {new SetCondition(C_REMOTE_NOT_ALLOWED[v])});

    r.machine(p + "RemoteServicesMachine",
              {{.name = p + "RemoteServicesNotAllowed",
                .oneTrue = {c(C_REMOTE_NOT_ALLOWED, v)},
                .userId = 1,
                .stateEvent = ids.notAllowedStateEvent},
               {.name = p + "RemoteServicesAllowed", .stateEvent = ids.allowedStateEvent}});

    r.rule(T_LOCK[v], {new SetCondition(C_LOCKED[v])});
    r.rule(T_UNLOCK[v], {new ClearCondition(C_LOCKED[v])});
    r.rule(T_LOCK[v], {new ClearCondition(C_FAILED[v]), new SendInternalTrigger(T_CLEAR_ERROR)});

    r.machine(
        p + "StateEventMachine",
        {{.name = p + "StateEventLocked", .oneTrue = {c(C_LOCKED, v)}, .userId = 1, .stateEvent = ids.lockedStateEvent},
         {.name = p + "StateEventUnocked", .stateEvent = ids.unlockedStateEvent}});

    auto* localQuery = new TokenActionRegistrationSignal(tokens.vnll);
    localQuery->addCondition(p + "LocalMachine");
    OSUtil::Send(localQuery, eventControllerPid);
    r.machine(p + "LocalMachine", {{.name = p + "NotLocalMissingState", .oneTrue = {c(C_NOT_DETECTED, v)}, .userId = 2},
                                   {.name = p + "NotLocalLockedState", .oneTrue = {c(C_LOCKED, v)}, .userId = 1},
                                   {.name = p + "LocalState"}});
}
