/*
 * Carries the wanted power state, on or off, to its receiver; a default-made signal says off.
 */
#include "VeltoPowerSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoPowerSig, SigBase, SignalType::KIND_SIGNAL, "VeltoPowerSig")

VeltoPowerSig::VeltoPowerSig() : on(0) {}

VeltoPowerSig::VeltoPowerSig(uint8_t on) : on(on) {}

VeltoPowerSig::~VeltoPowerSig() = default;
