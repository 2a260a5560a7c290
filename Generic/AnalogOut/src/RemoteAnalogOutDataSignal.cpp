/*
 * Carries one double value for a channel together with its tick increment and time offset; the
 * constructor takes all four as given, checking no ranges.
 */
#include "RemoteAnalogOutDataSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteAnalogOutDataSignal, SigBase, SignalType::KIND_SIGNAL, "RemoteAnalogOutDataSignal")

RemoteAnalogOutDataSignal::RemoteAnalogOutDataSignal(uint8_t channel, double value, uint32_t tickIncrement,
                                                     uint32_t timeOffset)
    : channel(channel), value(value), tickIncrement(tickIncrement), timeOffset(timeOffset)
{
}

RemoteAnalogOutDataSignal::~RemoteAnalogOutDataSignal() = default;
