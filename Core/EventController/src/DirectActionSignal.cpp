#include "DirectActionSignal.h"

#include "SignalType.h"
#include "StateChangeAction.h"

TYPED_OBJECT_DEFINE(DirectActionSignal, SigBase, SignalType::KIND_SIGNAL, "DirectActionSignal")

DirectActionSignal::DirectActionSignal(StateChangeAction* action) : action(action) {}

DirectActionSignal::~DirectActionSignal()
{
    delete action;
}
