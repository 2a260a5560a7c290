#include "StateChangeAction.h"

#include "Assertion.h"
#include "EventController.h"
#include "EventControllerContext.h"
#include "EventSignal.h"
#include "HostPostIndicator.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "Trace.h"

#include <string>

namespace
{
// The scopes of the action kinds, in this order.
TraceScope callDirectFunctionScope("EventControllerActionCallDirectFunction");
TraceScope clearCondScope("EventControllerActionClearCond");
TraceScope emptyScope("EventControllerActionEmpty");
TraceScope sendDirectSignalScope("EventControllerActionSendDirectSignal");
TraceScope sendEventScope("EventControllerActionSendEvent");
TraceScope sendExternalTriggerScope("EventControllerActionSendExternalTrigger");
TraceScope sendInternalEventScope("EventControllerActionSendInternalEvent");
TraceScope sendInternalTriggerScope("EventControllerActionSendInternalTrigger");
TraceScope setCondScope("EventControllerActionSetCond");
TraceScope setLedScope("EventControllerActionSetLED");
TraceScope toggleCondScope("EventControllerActionToggleCond");

// The scope of each kind, in the order of the kinds.
const TraceScope* const KIND_SCOPES[] = {&emptyScope,          &setCondScope,          &clearCondScope,
                                         &toggleCondScope,     &sendEventScope,        &sendInternalEventScope,
                                         &sendInternalTriggerScope, &sendExternalTriggerScope, &setLedScope,
                                         &sendDirectSignalScope, &callDirectFunctionScope};

// Conditions outside 1..699 are refused, the set unchanged: a position outside the set is a panic
// instead of the bit set's exception, which would end the controller's thread; position 0, the empty
// place, is only traced.
bool validCondition(int32_t condition, const char* what, const TraceScope& scope)
{
    if (condition > 0 && static_cast<size_t>(condition) < CONDITION_COUNT)
        return true;
    if (condition != 0)
    {
        const std::string text =
            TraceFormat("EVC: error. %s: invalid bitset<%zu> position %d", what, CONDITION_COUNT, condition);
        PANIC(text.c_str());
    }
    TRACE_PRINTF(scope, 1, "----: exec action %s=%d refused: no such condition", what, condition);
    return false;
}

const char* const INTERNAL_EVENT_NOT_FOUND = "EVC: error. ActionSendInternalEvent: process not found. name=";
const char* const DIRECT_SIGNAL_NOT_FOUND = "EVC: error. ActionSendDirectSignal: process not found. name=";

// The pid of the named process into pid; a missing one panics with the text and the name.
bool huntProcess(const std::string& processName, const char* notFound, int32_t& pid)
{
    int32_t found = 0;
    if (!OSUtil::Hunt(processName.c_str(), 0, &found, nullptr))
    {
        PANIC((notFound + processName).c_str());
        return false;
    }
    pid = found;
    return true;
}
}  // namespace

StateChangeAction::StateChangeAction(const char* typeName, Kind kind) : typeName(typeName), kind(kind) {}

StateChangeAction::~StateChangeAction() = default;

bool StateChangeAction::prepare(EventControllerContext&)
{
    TRACE_FLOW(*KIND_SCOPES[kind]);
    return true;
}

EmptyAction::EmptyAction() : StateChangeAction("-empty-", KIND_EMPTY) {}

void EmptyAction::execute(EventControllerContext&)
{
    TRACE_FLOW(emptyScope);
    TRACE_PRINTF(emptyScope, 1, "----: exec -empty action executed-");
}

SetCondition::SetCondition(int32_t condition) : StateChangeAction("SetCondition", KIND_SET_CONDITION), condition(condition)
{
}

void SetCondition::execute(EventControllerContext& context)
{
    TRACE_FLOW(setCondScope);
    if (!validCondition(condition, "setcond", setCondScope))
        return;
    TRACE_PRINTF(setCondScope, 1, "----: exec action setcond=%d to TRUE", condition);
    context.conditions->set(static_cast<size_t>(condition));
}

ClearCondition::ClearCondition(int32_t condition)
    : StateChangeAction("ClearCondition", KIND_CLEAR_CONDITION), condition(condition)
{
}

void ClearCondition::execute(EventControllerContext& context)
{
    TRACE_FLOW(clearCondScope);
    if (!validCondition(condition, "clearcond", clearCondScope))
        return;
    TRACE_PRINTF(clearCondScope, 1, "----: exec action clearcond=%d to FALSE", condition);
    context.conditions->reset(static_cast<size_t>(condition));
}

ToggleCondition::ToggleCondition(int32_t condition)
    : StateChangeAction("ToggleCondition", KIND_TOGGLE_CONDITION), condition(condition)
{
}

void ToggleCondition::execute(EventControllerContext& context)
{
    TRACE_FLOW(toggleCondScope);
    if (!validCondition(condition, "togglecond", toggleCondScope))
        return;
    context.conditions->flip(static_cast<size_t>(condition));
    TRACE_PRINTF(toggleCondScope, 1, "----: exec action togglecond=%d to %s", condition,
                 context.conditions->test(static_cast<size_t>(condition)) ? "TRUE" : "FALSE");
}

SendEvent::SendEvent(int32_t type, int32_t number, int32_t parameter)
    : StateChangeAction("SendEvent", KIND_SEND_EVENT), type(type), number(number), parameter(parameter)
{
}

void SendEvent::execute(EventControllerContext&)
{
    TRACE_FLOW(sendEventScope);
    TRACE_PRINTF(sendEventScope, 1, "----: exec action sendEvent E%c %d,%d", static_cast<char>(type), number, parameter);
    EventController::sendEvent(type, number, parameter);
}

SendInternalEvent::SendInternalEvent(const std::string& processName, int32_t number, int32_t parameter, int32_t type)
    : StateChangeAction("SendInternalEvent", KIND_SEND_INTERNAL_EVENT),
      processName(processName),
      type(type),
      number(number),
      parameter(parameter)
{
}

bool SendInternalEvent::prepare(EventControllerContext&)
{
    TRACE_FLOW(sendInternalEventScope);
    return huntProcess(processName, INTERNAL_EVENT_NOT_FOUND, pid);
}

void SendInternalEvent::execute(EventControllerContext&)
{
    TRACE_FLOW(sendInternalEventScope);
    if (pid == 0)
    {
        PANIC((INTERNAL_EVENT_NOT_FOUND + processName).c_str());
        return;
    }
    TRACE_PRINTF(sendInternalEventScope, 1, "----: exec action sendInternalEvent E%c %d,%d toPID: 0x%x", static_cast<char>(type),
                 number, parameter, static_cast<unsigned>(pid));
    OSUtil::Send(new EventSignal(type, number, parameter, 0, false), pid);
}

SendInternalTrigger::SendInternalTrigger(int32_t trigger)
    : StateChangeAction("SendInternalTrigger", KIND_SEND_INTERNAL_TRIGGER), trigger(trigger)
{
}

void SendInternalTrigger::execute(EventControllerContext& context)
{
    TRACE_FLOW(sendInternalTriggerScope);
    TRACE_PRINTF(sendInternalTriggerScope, 1, "----: exec action sendInternalTrigger trig=%d", trigger);
    context.controller->pushInternalTrigger(trigger);
}

SendExternalTrigger::SendExternalTrigger(int32_t trigger)
    : StateChangeAction("SendExternalTrigger", KIND_SEND_EXTERNAL_TRIGGER), trigger(trigger)
{
}

void SendExternalTrigger::execute(EventControllerContext&)
{
    TRACE_FLOW(sendExternalTriggerScope);
    TRACE_PRINTF(sendExternalTriggerScope, 1, "----: exec action sendExternalTrigger trig=%d", trigger);
    EventController::sendTrigger(trigger);
}

SetLED::SetLED(int32_t on, int32_t mask) : StateChangeAction("SetLED", KIND_SET_LED), on(on), mask(mask) {}

void SetLED::execute(EventControllerContext&)
{
    TRACE_FLOW(setLedScope);
    TRACE_PRINTF(setLedScope, 1, "----: exec action setLED(%d) mask=%d", on, mask);
    struct Indicator
    {
        int32_t bit;
        void (*on)();
        void (*off)();
    };
    static const Indicator indicators[] = {
        {0x1, &HostLed1On, &HostLed1Off},   {0x2, &HostLed2On, &HostLed2Off},   {0x4, &HostLed3On, &HostLed3Off},
        {0x8, &HostLed4On, &HostLed4Off},   {0x100, &HostLed5On, &HostLed5Off}, {0x200, &HostLed6On, &HostLed6Off},
    };
    for (const Indicator& indicator : indicators)
        if ((mask & indicator.bit) != 0)
            (on != 0 ? indicator.on : indicator.off)();
}

SendDirectSignal::SendDirectSignal(const std::string& processName, SigBase* signal)
    : StateChangeAction("SendDirectSignal", KIND_SEND_DIRECT_SIGNAL), signal(signal), processName(processName)
{
}

SendDirectSignal::~SendDirectSignal()
{
    if (signal != nullptr)
        signal->free();
}

bool SendDirectSignal::prepare(EventControllerContext&)
{
    TRACE_FLOW(sendDirectSignalScope);
    return huntProcess(processName, DIRECT_SIGNAL_NOT_FOUND, pid);
}

void SendDirectSignal::execute(EventControllerContext&)
{
    TRACE_FLOW(sendDirectSignalScope);
    if (pid == 0)
        PANIC((DIRECT_SIGNAL_NOT_FOUND + processName).c_str());
    TRACE_PRINTF(sendDirectSignalScope, 1, "----: exec action sendDirectSignal to process %d", pid);
    // Pid 0 (the panic returned) frees the clone.
    if (SigBase* copy = signal != nullptr ? signal->clone() : nullptr)
        OSUtil::Send(copy, pid);
}

CallDirectFunction::CallDirectFunction(Function function)
    : StateChangeAction("CallDirectFunction", KIND_CALL_DIRECT_FUNCTION), function(function)
{
}

void CallDirectFunction::execute(EventControllerContext&)
{
    TRACE_FLOW(callDirectFunctionScope);
    if (function == nullptr)
    {
        TRACE_PRINTF(callDirectFunctionScope, 1, "----: exec action callDirectFunction NOT executed pFunc=NULL");
        return;
    }
    TRACE_PRINTF(callDirectFunctionScope, 1, "----: exec action callDirectFunction pFunc=%p", reinterpret_cast<void*>(function));
    function();
}
