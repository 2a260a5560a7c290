/*
 * Defines a typed signal that carries two bytes, the fan and its duty, to a receiving process.
 */
#include "FennoFanDataSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FennoFanDataSig, SigBase, SignalType::KIND_SIGNAL, "FennoFanDataSig")

FennoFanDataSig::FennoFanDataSig() = default;

FennoFanDataSig::FennoFanDataSig(uint8_t fan, uint8_t duty) : fan(fan), duty(duty) {}

FennoFanDataSig::~FennoFanDataSig() = default;
