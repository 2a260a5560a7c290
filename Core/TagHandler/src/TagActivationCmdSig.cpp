#include "TagActivationCmdSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagActivationCmdSig, SigBase, SignalType::KIND_SIGNAL, "TagActivationCmdSig")

TagActivationCmdSig::TagActivationCmdSig(const std::string& tagName) : tagName(tagName) {}

TagActivationCmdSig::~TagActivationCmdSig() = default;
