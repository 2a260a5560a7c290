/*
 * Carries an index, a state and a width in one signal, stored as given without a range check.
 */
#include "AuxLedSwitchSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(AuxLedSwitchSig, SigBase, SignalType::KIND_SIGNAL, "AuxLedSwitchSig")

AuxLedSwitchSig::AuxLedSwitchSig() = default;

AuxLedSwitchSig::AuxLedSwitchSig(int32_t index, int32_t state, int32_t width) : index(index), state(state), width(width)
{
}

AuxLedSwitchSig::~AuxLedSwitchSig() = default;
