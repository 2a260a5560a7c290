/*
 * Defines the signal that takes a tag out again; block and name together say which tag is meant.
 */
#include "TagUnregistrationSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagUnregistrationSig, SigBase, SignalType::KIND_SIGNAL, "TagUnregistrationSig")

TagUnregistrationSig::TagUnregistrationSig(int32_t block, const std::string& tagName) : block(block), tagName(tagName) {}

TagUnregistrationSig::~TagUnregistrationSig() = default;
