/*
 * Signal whose word tells the timer what its sender wants: 0 starts, 1 stops, other values both.
 */
#include "RawDataTimerRegistrationSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataTimerRegistrationSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataTimerRegistrationSignal",
                    &newTypedObject<RawDataTimerRegistrationSignal>)

RawDataTimerRegistrationSignal::RawDataTimerRegistrationSignal(int32_t word) : word(word) {}
