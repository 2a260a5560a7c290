/*
 * Gives the parameterless signal that registers a valve's info receivers its type identity.
 */
#include "RotaryValveClientRegSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RotaryValveClientRegSig, SigBase, SignalType::KIND_SIGNAL, "RotaryValveClientRegSig")

RotaryValveClientRegSig::RotaryValveClientRegSig() = default;

RotaryValveClientRegSig::~RotaryValveClientRegSig() = default;
