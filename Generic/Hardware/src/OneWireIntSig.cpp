/*
 * Gives the interrupt signal the type that signalCast checks in sigHandler.
 */
#include "OneWireIntSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(OneWireIntSig, SigBase, SignalType::KIND_SIGNAL, "OneWireIntSig")

OneWireIntSig::~OneWireIntSig() = default;
