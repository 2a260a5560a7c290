/*
 * Defines the order for a tag test; it notes the tag's serial number on creation, or 0 without a
 * tag.
 */
#include "TagTestSig.h"

#include "SignalType.h"
#include "TagObject.h"

TYPED_OBJECT_DEFINE(TagTestSig, SigBase, SignalType::KIND_SIGNAL, "TagTestSig")

TagTestSig::TagTestSig(const std::string& tagName, int32_t block, TagObject* tag, uint32_t runs)
    : tagName(tagName), block(block), tag(tag), tagSerial(tag != nullptr ? tag->GetSerial() : 0), runs(runs)
{
}

TagTestSig::~TagTestSig() = default;
