/*
 * Defines the signal class for tag reads, which adds nothing to TagImageSig here.
 */
#include "TagReadSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagReadSig, SigBase, SignalType::KIND_SIGNAL, "TagReadSig")

TagReadSig::TagReadSig(int32_t block, const std::string& tagName) : TagImageSig(block, tagName) {}

TagReadSig::~TagReadSig() = default;
