/*
 * Defines the signal for a status command, which names its tag without a block.
 */
#include "TagStatusCmdSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagStatusCmdSig, SigBase, SignalType::KIND_SIGNAL, "TagStatusCmdSig")

TagStatusCmdSig::TagStatusCmdSig(const std::string& tagName) : tagName(tagName) {}

TagStatusCmdSig::~TagStatusCmdSig() = default;
