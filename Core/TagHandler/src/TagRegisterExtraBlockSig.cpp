/*
 * Defines a signal that carries just a tag name and no block, unlike the registration signal.
 */
#include "TagRegisterExtraBlockSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagRegisterExtraBlockSig, SigBase, SignalType::KIND_SIGNAL, "TagRegisterExtraBlockSig")

TagRegisterExtraBlockSig::TagRegisterExtraBlockSig(const std::string& tagName) : tagName(tagName) {}

TagRegisterExtraBlockSig::~TagRegisterExtraBlockSig() = default;
