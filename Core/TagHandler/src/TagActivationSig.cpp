#include "TagActivationSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagActivationSig, SigBase, SignalType::KIND_SIGNAL, "TagActivationSig")

TagActivationSig::TagActivationSig(int32_t block, const std::string& tagName) : block(block), tagName(tagName) {}

TagActivationSig::~TagActivationSig() = default;
