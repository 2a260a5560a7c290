// The debug-shell functions of the event controller and its dumps.
#include "EventController.h"

#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SigTraceFuncExecute.h"
#include "StateMachineList.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <string>

namespace
{
// Runs the dump on the thread of the calling block's controller: at once when called there, else the
// call goes to it (it runs when the controller frees the signal).
int onController(const char* call, void (*dump)(const EventController&, const std::string&), const std::string& argument)
{
    // A block without a controller gets a message instead of a dump, and the shell function still
    // counts as successful.
    const EventController* controller = EventController::getInstance();
    if (controller == nullptr)
    {
        TRACE_FORCE_STREAM("no EventController in block");
        return TraceFunction::SUCCESS;
    }
    // The dumps read the controller's data directly, so they run only in its own process. A caller
    // in another process sends the call as text; when that text is executed by the controller,
    // this comparison holds and the dump runs.
    if (OSUtil::GetCurrentPid() == controller->GetPid())
        dump(*controller, argument);
    else
        OSUtil::Send(new SigTraceFuncExecute(std::string("call ") + call), controller->GetPid());
    return TraceFunction::SUCCESS;
}

int listConditions(StringTokenizer&)
{
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // onController takes.
    return onController("EVC_ListConds()", [](const EventController& controller, const std::string&) {
        controller.dumpConditions();
    }, "");
}

int showStateMachine(StringTokenizer& arguments)
{
    // The result of GetString is ignored, so a missing argument does not stop the call.
    std::string name;
    (void)arguments.GetString(0, name);
    // The call text has to carry the argument, because a forwarded call is parsed afresh in the
    // controller's process. With the name Filter it reads "EVC_ShowSTM( Filter )". The temporary
    // string behind c_str() lives until the whole return expression is evaluated, so the pointer
    // stays valid throughout onController.
    return onController(("EVC_ShowSTM( " + name + " )").c_str(),
                        [](const EventController& controller, const std::string& pattern) {
                            controller.dumpStateMachine(pattern);
                        },
                        name);
}

int listStates(StringTokenizer&)
{
    return onController("EVC_ListStates()", [](const EventController& controller, const std::string&) {
        controller.dumpStates();
    }, "");
}

// The function name in this text has to agree with the call text that listConditions builds for
// forwarding.
TraceFunction listConditionsFunction(&listConditions, "EVC_ListConds()     -   actual list of true-conditions");
TraceFunction showStateMachineFunction(&showStateMachine,
                                       "EVC_ShowSTM( string STMName )   -  shows the specified state-machine");
TraceFunction listStatesFunction(&listStates, "EVC_ListStates()     -   list of all state-machines and actual states");
}  // namespace

void EventController::dumpConditions() const
{
    TRACE_FORCE_STREAM("EventController Dump Conditions ");
    TRACE_FORCE_STREAM("  Conditions true: " << conditionText(conditions));
}

// The pattern goes on unchanged; the state machine list decides what matches it.
void EventController::dumpStateMachine(const std::string& pattern) const
{
    TRACE_FORCE_STREAM("EventController Dump State-Machine( " << pattern << " )");
    stateMachines->dumpStateMachines(pattern);
}

void EventController::dumpStates() const
{
    TRACE_FORCE_STREAM("EventController Dump States");
    stateMachines->dumpCurrentStates();
}
