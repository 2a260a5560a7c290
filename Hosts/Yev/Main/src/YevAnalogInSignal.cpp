/*
 * Defines a typed, time-stamped signal that carries one voltage; newTypedObject is handed over
 * along with its class name.
 */
#include "YevAnalogInSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(YevAnalogInSignal, RawDataTimeStampSignal, SignalType::KIND_SIGNAL, "YevAnalogInSignal",
                    &newTypedObject<YevAnalogInSignal>)

YevAnalogInSignal::YevAnalogInSignal() = default;

YevAnalogInSignal::YevAnalogInSignal(double volts) : value(volts) {}

YevAnalogInSignal::~YevAnalogInSignal() = default;
