#include "TagErrorSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagErrorSig, SigBase, SignalType::KIND_SIGNAL, "TagErrorSig")

TagErrorSig::TagErrorSig(int32_t block, const std::string& tagName) : block(block), tagName(tagName) {}

TagErrorSig::~TagErrorSig() = default;
