/*
 * Builds a signal tagged SWITCH_ACTIVITY_SIG that stores the activity code as given; the base gets
 * a null trigger, so takeTrigger returns null.
 */
#include "FractionCollectionHWActivitySig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionCollectionHWActivitySig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionCollectionHWActivitySig")

FractionCollectionHWActivitySig::FractionCollectionHWActivitySig(int32_t activity, double runTime)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::SWITCH_ACTIVITY_SIG, nullptr, runTime), activity(activity)
{
}

FractionCollectionHWActivitySig::~FractionCollectionHWActivitySig() = default;
