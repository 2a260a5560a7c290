#include "TagConfigurationCmdSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagConfigurationCmdSig, SigBase, SignalType::KIND_SIGNAL, "TagConfigurationCmdSig")

TagConfigurationCmdSig::TagConfigurationCmdSig(const std::string& tagName) : tagName(tagName) {}

TagConfigurationCmdSig::~TagConfigurationCmdSig() = default;
