/*
 * Defines the signal that registers a tag; it carries the block, name, technology and identity of
 * the tag and the pid of its handler.
 */
#include "TagRegistrationSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagRegistrationSig, SigBase, SignalType::KIND_SIGNAL, "TagRegistrationSig")

TagRegistrationSig::TagRegistrationSig(int32_t block, const std::string& tagName, int32_t technology,
                                       const std::string& identity, int32_t handlerPid)
    : block(block), tagName(tagName), technology(technology), identity(identity), handlerPid(handlerPid)
{
}

TagRegistrationSig::~TagRegistrationSig() = default;
