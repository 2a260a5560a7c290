/*
 * Builds the signal that carries a bottle's key, the kind of work and one number to the
 * SolventProcess.
 */
#include "SolventBottleSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SolventBottleSignal, SigBase, SignalType::KIND_SIGNAL, "SolventBottleSignal")

SolventBottleSignal::SolventBottleSignal() = default;

SolventBottleSignal::SolventBottleSignal(uint8_t key, uint8_t kind, double value) : key(key), kind(kind), value(value)
{
}

SolventBottleSignal::~SolventBottleSignal() = default;
