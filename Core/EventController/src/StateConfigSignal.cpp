#include "StateConfigSignal.h"

#include "SignalType.h"
#include "State.h"

TYPED_OBJECT_DEFINE(StateConfigSignal, SigBase, SignalType::KIND_SIGNAL, "StateConfigSignal")

StateConfigSignal::StateConfigSignal(State* state) : mode(MODE_MERGE), state(state) {}

StateConfigSignal::StateConfigSignal(const std::string& machineName, const char* beforeName, State* state)
    : mode(MODE_INSERT), state(state), machineName(machineName), beforeName(beforeName != nullptr ? beforeName : "")
{
}

StateConfigSignal::~StateConfigSignal()
{
    delete state;
}

State* StateConfigSignal::take()
{
    State* taken = state;
    state = nullptr;
    return taken;
}
