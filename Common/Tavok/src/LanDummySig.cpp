/*
 * An empty signal whose arrival is the message: start reading, or accept connections.
 */
#include "LanDummySig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(LanDummySig, SigBase, SignalType::KIND_SIGNAL, "LanDummySig", &newTypedObject<LanDummySig>)

LanDummySig::LanDummySig() = default;

LanDummySig::~LanDummySig() = default;
