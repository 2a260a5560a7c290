/*
 * Defines the signal class for tag writes, which adds nothing to TagImageSig here.
 */
#include "TagWriteSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagWriteSig, SigBase, SignalType::KIND_SIGNAL, "TagWriteSig")

TagWriteSig::TagWriteSig(int32_t block, const std::string& tagName) : TagImageSig(block, tagName) {}

TagWriteSig::~TagWriteSig() = default;
