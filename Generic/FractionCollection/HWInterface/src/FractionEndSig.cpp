/*
 * Builds the request that ends a fraction; trigger and runTime go to the base class, whose
 * takeTrigger gives up the trigger, and the rest stays here.
 */
#include "FractionEndSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionEndSig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionEndSig")

FractionEndSig::FractionEndSig(uint8_t closeValve, uint8_t beginRecovery, int32_t collectingState, FractionTrigger* trigger, double runTime)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::FRACTION_END_SIG, trigger, runTime), closeValve(closeValve), beginRecovery(beginRecovery), collectingState(collectingState)
{
}

FractionEndSig::~FractionEndSig() = default;
