/*
 * Builds the signal that carries one ready value under the type HW_READY_SIG, with no trigger or
 * run time for the base.
 */
#include "FractionCollectionHWReadySig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionCollectionHWReadySig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionCollectionHWReadySig")

FractionCollectionHWReadySig::FractionCollectionHWReadySig(int32_t ready)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::HW_READY_SIG), ready(ready)
{
}

FractionCollectionHWReadySig::~FractionCollectionHWReadySig() = default;
