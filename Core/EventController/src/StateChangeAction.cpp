#include "StateChangeAction.h"

#include "Assertion.h"
#include "EventController.h"
#include "EventControllerContext.h"
#include "EventSignal.h"
#include "OSUtil.h"
#include "Trace.h"

namespace
{
TraceScope actionScope("EventControllerAction");

// Conditions outside 1..699 are refused with a trace line instead of the bit set's exception, which
// would end the controller's thread.
bool validCondition(int32_t condition, const char* what)
{
    if (condition > 0 && static_cast<size_t>(condition) < CONDITION_COUNT)
        return true;
    TRACE_PRINTF(actionScope, 1, "----: exec action %s=%d refused: no such condition", what, condition);
    return false;
}

const char* const INTERNAL_EVENT_NOT_FOUND = "EVC: error. ActionSendInternalEvent: process not found. name=";
}  // namespace

StateChangeAction::StateChangeAction(const char* typeName, Kind kind) : typeName(typeName), kind(kind) {}

StateChangeAction::~StateChangeAction() = default;

bool StateChangeAction::prepare(EventControllerContext&)
{
    return true;
}

SetCondition::SetCondition(int32_t condition) : StateChangeAction("SetCondition", KIND_SET_CONDITION), condition(condition)
{
}

void SetCondition::execute(EventControllerContext& context)
{
    if (!validCondition(condition, "setcond"))
        return;
    TRACE_PRINTF(actionScope, 1, "----: exec action setcond=%d to TRUE", condition);
    context.conditions->set(static_cast<size_t>(condition));
}

ClearCondition::ClearCondition(int32_t condition)
    : StateChangeAction("ClearCondition", KIND_CLEAR_CONDITION), condition(condition)
{
}

void ClearCondition::execute(EventControllerContext& context)
{
    if (!validCondition(condition, "clearcond"))
        return;
    TRACE_PRINTF(actionScope, 1, "----: exec action clearcond=%d to FALSE", condition);
    context.conditions->reset(static_cast<size_t>(condition));
}

SendEvent::SendEvent(int32_t type, int32_t number, int32_t parameter)
    : StateChangeAction("SendEvent", KIND_SEND_EVENT), type(type), number(number), parameter(parameter)
{
}

void SendEvent::execute(EventControllerContext&)
{
    TRACE_PRINTF(actionScope, 1, "----: exec action sendEvent E%c %d,%d", static_cast<char>(type), number, parameter);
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
    int32_t found = 0;
    if (!OSUtil::Hunt(processName.c_str(), 0, &found, nullptr))
    {
        PANIC((INTERNAL_EVENT_NOT_FOUND + processName).c_str());
        return false;
    }
    pid = found;
    return true;
}

void SendInternalEvent::execute(EventControllerContext&)
{
    if (pid == 0)
    {
        PANIC((INTERNAL_EVENT_NOT_FOUND + processName).c_str());
        return;
    }
    TRACE_PRINTF(actionScope, 1, "----: exec action sendInternalEvent E%c %d,%d toPID: 0x%x", static_cast<char>(type),
                 number, parameter, static_cast<unsigned>(pid));
    OSUtil::Send(new EventSignal(type, number, parameter, 0, false), pid);
}

SendInternalTrigger::SendInternalTrigger(int32_t trigger)
    : StateChangeAction("SendInternalTrigger", KIND_SEND_INTERNAL_TRIGGER), trigger(trigger)
{
}

void SendInternalTrigger::execute(EventControllerContext& context)
{
    TRACE_PRINTF(actionScope, 1, "----: exec action sendInternalTrigger trig=%d", trigger);
    context.controller->pushInternalTrigger(trigger);
}

CallDirectFunction::CallDirectFunction(Function function)
    : StateChangeAction("CallDirectFunction", KIND_CALL_DIRECT_FUNCTION), function(function)
{
}

void CallDirectFunction::execute(EventControllerContext&)
{
    if (function == nullptr)
    {
        TRACE_PRINTF(actionScope, 1, "----: exec action callDirectFunction NOT executed pFunc=NULL");
        return;
    }
    TRACE_PRINTF(actionScope, 1, "----: exec action callDirectFunction pFunc=%p", reinterpret_cast<void*>(function));
    function();
}
