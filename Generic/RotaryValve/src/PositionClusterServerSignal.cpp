/*
 * Carries a lock, unlock, availability or event message, the constructor being chosen by the
 * payload: UNLOCK and AVAIL have none, LOCK brings a locker text and an event a number with a
 * byte. A type that doesn't match its constructor ends in PANIC.
 */
#include "PositionClusterServerSignal.h"

#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(PositionClusterServerSignal, SigBase, SignalType::KIND_SIGNAL, "PositionClusterServerSignal")

PositionClusterServerSignal::PositionClusterServerSignal() = default;

PositionClusterServerSignal::PositionClusterServerSignal(int32_t type) : type(type)
{
    if (type != TYPE_UNLOCK && type != TYPE_AVAIL)
        PANIC("unexpected constructor");
}

PositionClusterServerSignal::PositionClusterServerSignal(int32_t type, const std::string& lockerText)
    : type(type),
      lockerText(lockerText)
{
    if (type != TYPE_LOCK)
        PANIC("unexpected constructor");
}

PositionClusterServerSignal::PositionClusterServerSignal(int32_t event, uint8_t value)
    : type(TYPE_EVENT),
      event(event),
      value(value)
{
}

PositionClusterServerSignal::~PositionClusterServerSignal() = default;

// Both values come from the event constructor, so they have a meaning for TYPE_EVENT.
void PositionClusterServerSignal::getEvent(int32_t& eventOut, uint8_t& valueOut) const
{
    eventOut = event;
    valueOut = value;
}
