#include "FCClusterIncrementFractionCounterSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FCClusterIncrementFractionCounterSig, SigBase, SignalType::KIND_SIGNAL, "FCClusterIncrementFractionCounterSig")

FCClusterIncrementFractionCounterSig::FCClusterIncrementFractionCounterSig(int32_t fractionCounter)
    : fractionCounter(fractionCounter)
{
}

FCClusterIncrementFractionCounterSig::~FCClusterIncrementFractionCounterSig() = default;
