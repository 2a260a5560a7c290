/*
 * Tags the request as FRACTION_BEGIN_SIG and gives the trigger to the base; position stays
 * default-constructed and needleOffset 0 until set from outside.
 */
#include "FractionBeginSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionBeginSig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionBeginSig")

FractionBeginSig::FractionBeginSig(double flow, int32_t needle, int32_t collectingState, FractionTrigger* trigger, double runTime)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::FRACTION_BEGIN_SIG, trigger, runTime), flow(flow), needle(needle), collectingState(collectingState)
{
}

FractionBeginSig::~FractionBeginSig() = default;
