/*
 * Defines the signal for a tag's status, addressed by block and tag name.
 */
#include "TagStatusSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagStatusSig, SigBase, SignalType::KIND_SIGNAL, "TagStatusSig")

TagStatusSig::TagStatusSig(int32_t block, const std::string& tagName) : block(block), tagName(tagName) {}

TagStatusSig::~TagStatusSig() = default;
