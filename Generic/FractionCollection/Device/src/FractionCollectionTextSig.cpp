/*
 * Defines the runtime type of the text-request signal and its constructor, which stores the text
 * wanted.
 */
#include "FractionCollectionTextSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionCollectionTextSig, SigBase, SignalType::KIND_SIGNAL, "FractionCollectionTextSig")

FractionCollectionTextSig::FractionCollectionTextSig(Text text) : text(text) {}

FractionCollectionTextSig::~FractionCollectionTextSig() = default;
