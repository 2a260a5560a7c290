#include "StateDefinition.h"

#include "OSUtilSignal.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"

State* StateDefinition::make() const
{
    auto* state = new State(name);
    if (allTrue.size() != 0)
        (void)state->setConditions(State::allTrue, allTrue);
    if (allFalse.size() != 0)
        (void)state->setConditions(State::allFalse, allFalse);
    if (oneTrue.size() != 0)
        (void)state->setConditions(State::oneTrue, oneTrue);
    if (oneFalse.size() != 0)
        (void)state->setConditions(State::oneFalse, oneFalse);
    for (StateChangeAction* action : entry)
        state->addEntryAction(action);
    for (StateChangeAction* action : exit)
        state->addExitAction(action);
    state->setUserId(userId);
    if (stateEvent != 0)
        state->setStateEvent(stateEvent, stateEventParameter, true);
    return state;
}

StateMachine* makeStateMachine(const std::string& name, std::initializer_list<StateDefinition> states)
{
    auto* machine = new StateMachine(name);
    for (const StateDefinition& definition : states)
        (void)machine->addState(definition.make());
    return machine;
}

void sendStateMachine(int32_t controllerPid, const std::string& name, std::initializer_list<StateDefinition> states)
{
    OSUtil::Send(new STMRegistrationSignal(makeStateMachine(name, states)), controllerPid);
}
