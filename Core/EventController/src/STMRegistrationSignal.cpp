#include "STMRegistrationSignal.h"

#include "SignalType.h"
#include "StateMachine.h"

TYPED_OBJECT_DEFINE(STMRegistrationSignal, SigBase, SignalType::KIND_SIGNAL, "STMRegistrationSignal")

STMRegistrationSignal::STMRegistrationSignal(StateMachine* machine) : machine(machine) {}

STMRegistrationSignal::~STMRegistrationSignal()
{
    delete machine;
}

StateMachine* STMRegistrationSignal::take()
{
    StateMachine* taken = machine;
    machine = nullptr;
    return taken;
}
