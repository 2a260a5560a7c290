#include "TagEventSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagEventSig, SigBase, SignalType::KIND_SIGNAL, "TagEventSig")

TagEventSig::TagEventSig(const std::string& tagName) : tagName(tagName) {}

TagEventSig::~TagEventSig() = default;
