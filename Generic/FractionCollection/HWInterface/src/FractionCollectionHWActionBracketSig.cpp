/*
 * Builds a signal tagged ACTION_BRACKET_SIG around one value, kept in first; second stays 0, with
 * no trigger and NO_RUN_TIME in the base.
 */
#include "FractionCollectionHWActionBracketSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionCollectionHWActionBracketSig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionCollectionHWActionBracketSig")

FractionCollectionHWActionBracketSig::FractionCollectionHWActionBracketSig(int32_t value)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::ACTION_BRACKET_SIG), first(value)
{
}

FractionCollectionHWActionBracketSig::~FractionCollectionHWActionBracketSig() = default;
