/*
 * Translates registrations of not-ready conditions, filters and permanent errors into signals to
 * the event controller. Each function builds states, rules or condition entries on the heap and
 * sends them off, so nothing is changed in the caller's process. A permanent error is one state in
 * its own machine plus a complete filter, and the default variants fill in the remaining
 * arguments.
 */
#include "GenericUtils.h"

#include "Assertion.h"
#include "EventController.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateConfigSignal.h"
#include "UserCondsRegistrationSignal.h"

namespace
{
const char* const HOST_NOT_READY = "HostNotReady";
const char* const PERMANENT_ERROR = "PermanentError";
const char* const FILTER_MACHINE = "Filter";
const char* const FILTER_IDLE = "FilterIdle";
const char* const NOT_READY_SET = "NrdyConds";
// The filter trigger whose rule only reports.
constexpr int32_t FILTER_REPORT_TRIGGER = 14;

void toController(SigBase* signal)
{
    OSUtil::Send(signal, EventController::getEventControllerPid());
}

// Builds a state that depends on a single condition; kind selects how the state evaluates its
// condition list.
State* stateWith(const char* name, int32_t kind, uint32_t condition)
{
    auto* state = new State(name);
    state->setConditions(kind, {static_cast<int32_t>(condition)});
    return state;
}
}  // namespace

void GenericUtils::RegisterNotReadyCondition(const std::string& text, uint32_t condition, uint32_t index,
                                             int32_t summaryBit)
{
    // Both limits belong to the permitted range. An index outside it panics, and the return keeps
    // it from being registered should PANIC come back.
    if (index < NOT_READY_INDEX_FIRST || index > NOT_READY_INDEX_LAST)
    {
        PANIC("GenericUtils::RegisterNotReadyCondition");
        return;
    }
    RegisterNotReadyConditionUnchecked(text, condition, index, summaryBit);
}

void GenericUtils::RegisterNotReadyConditionUnchecked(const std::string& text, uint32_t condition, uint32_t index,
                                                      int32_t summaryBit)
{
    // Two signals make up one registration: the first ties the condition to the HostNotReady
    // state, the second enters its text and summary bit at the index.
    toController(new StateConfigSignal(stateWith(HOST_NOT_READY, State::oneTrue, condition)));
    auto* entries = new UserCondsRegistrationSignal(NOT_READY_SET, nullptr, 0, 0, 0, 0);
    entries->addConditionAt(index, condition, text, summaryBit);
    toController(entries);
}

void GenericUtils::RegisterFilter(const std::string& name, uint32_t condition, int32_t replyCode, int32_t eventNumber,
                                  int32_t, const std::string&, int32_t)
{
    // The prefix gives the state its name within the filter machine: the name "Busy" becomes
    // "FilterBusy".
    const std::string stateName = FILTER_MACHINE + name;
    // The state is sent ahead of the rules because they refer to it by name, and a RuleBaseEntry
    // panics when a name resolves to id 0.
    toController(new StateConfigSignal(FILTER_MACHINE, FILTER_IDLE, stateWith(stateName.c_str(), State::allTrue, condition)));
    for (int32_t trigger : FILTER_TRIGGERS)
    {
        // Every trigger needs a rule of its own, since the signal that carries a rule also owns
        // and deletes it.
        auto* entry = new RuleBaseEntry(trigger);
        entry->insertTrueState(stateName);
        // The rule for trigger 14 gets no reply and only sends the event; the others answer with
        // ack 0 and the reply code.
        if (trigger != FILTER_REPORT_TRIGGER)
            entry->setReply(0, replyCode);
        entry->addAction(new SendEvent('V', eventNumber, 0));
        toController(new RBERegistrationSignal(entry));
    }
}

void GenericUtils::RegisterFilterDefault(const std::string& name, uint32_t condition, int32_t replyCode,
                                         int32_t eventNumber)
{
    RegisterFilter(name, condition, replyCode, eventNumber, 0, "", -1);
}

void GenericUtils::RegisterPermanentError(const std::string& name, uint32_t condition, int32_t replyCode,
                                          int32_t eventNumber, int32_t notReadyIndex, const std::string& notReadyText)
{
    // The condition is used twice, here for the PermanentError state and below for a filter state.
    toController(new StateConfigSignal(stateWith(PERMANENT_ERROR, State::oneTrue, condition)));
    RegisterFilter(name, condition, replyCode, eventNumber, notReadyIndex, notReadyText, -1);
}

void GenericUtils::RegisterPermanentErrorDefault(const std::string& name, uint32_t condition, int32_t replyCode,
                                                 int32_t eventNumber)
{
    RegisterPermanentError(name, condition, replyCode, eventNumber, 0, "");
}
