/*
 * Describes one analog channel for registration: its number, texts, history length, limits and
 * counts per unit. The constructor takes everything as given and neither compares nor swaps the
 * two limits.
 */
#include "RemoteAnalogOutRegistrationSignal.h"

#include "SignalType.h"

// The name is passed as a separate string literal, so renaming the class in code leaves this text
// unchanged.
TYPED_OBJECT_DEFINE(RemoteAnalogOutRegistrationSignal, SigBase, SignalType::KIND_SIGNAL,
                    "RemoteAnalogOutRegistrationSignal")

RemoteAnalogOutRegistrationSignal::RemoteAnalogOutRegistrationSignal(uint8_t channel, const std::string& name,
                                                                     const std::string& unit, int32_t historyLength,
                                                                     const FixedPoint& lowerLimit,
                                                                     const FixedPoint& upperLimit,
                                                                     const FixedPoint& countsPerUnit)
    : channel(channel),
      name(name),
      unit(unit),
      historyLength(historyLength),
      lowerLimit(lowerLimit),
      upperLimit(upperLimit),
      countsPerUnit(countsPerUnit)
{
}

RemoteAnalogOutRegistrationSignal::~RemoteAnalogOutRegistrationSignal() = default;
