#include "TagClientRegistrationSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagClientRegistrationSig, SigBase, SignalType::KIND_SIGNAL, "TagClientRegistrationSig")

TagClientRegistrationSig::TagClientRegistrationSig(const std::string& tagName, int32_t clientPid)
    : clientPid(clientPid), tagName(tagName)
{
}

TagClientRegistrationSig::~TagClientRegistrationSig() = default;
