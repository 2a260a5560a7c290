#include "StateEventSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(StateEventSignal, EventSignal, SignalType::KIND_SIGNAL, "StateEventSignal")

StateEventSignal::StateEventSignal() = default;

StateEventSignal::StateEventSignal(uint32_t socketId, int32_t type, int32_t number, int32_t parameter)
    : EventSignal(type, number, parameter, 0, false), socketId(socketId)
{
}

StateEventSignal::~StateEventSignal() = default;
