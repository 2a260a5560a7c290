#include "TagFieldsCmdSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagFieldsCmdSig, SigBase, SignalType::KIND_SIGNAL, "TagFieldsCmdSig")

TagFieldsCmdSig::TagFieldsCmdSig(const std::string& tagName) : tagName(tagName) {}

TagFieldsCmdSig::~TagFieldsCmdSig() = default;
