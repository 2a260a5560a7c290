/*
 * Builds the signal that carries five integers under the type HW_POSITION_CHANGED; they keep the
 * constructor's order in values, and the base class gets neither a trigger nor a run time.
 */
#include "FractionCollectionHWPositionChanged.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionCollectionHWPositionChanged, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionCollectionHWPositionChanged")

FractionCollectionHWPositionChanged::FractionCollectionHWPositionChanged(int32_t first, int32_t second, int32_t third, int32_t fourth, int32_t fifth)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::HW_POSITION_CHANGED), values{first, second, third, fourth, fifth}
{
}

FractionCollectionHWPositionChanged::~FractionCollectionHWPositionChanged() = default;
