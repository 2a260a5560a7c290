#include "TagConfigurationSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagConfigurationSig, SigBase, SignalType::KIND_SIGNAL, "TagConfigurationSig")

TagConfigurationSig::TagConfigurationSig(int32_t block, const std::string& tagName) : block(block), tagName(tagName) {}

TagConfigurationSig::~TagConfigurationSig() = default;
