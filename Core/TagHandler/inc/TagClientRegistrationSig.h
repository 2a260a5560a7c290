#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A client's wish to be told of the reads and errors of a tag of its block by TagEventSigs sent to
// the client pid (-1 is ignored); not answered. Only the thread that holds it touches it.
class TagClientRegistrationSig : public SigBase
{
    TYPED_OBJECT(TagClientRegistrationSig)

public:
    TagClientRegistrationSig(const std::string& tagName, int32_t clientPid);
    ~TagClientRegistrationSig() override;

    int32_t getClientPid() const { return clientPid; }
    const std::string& getTagName() const { return tagName; }

private:
    int32_t clientPid;
    std::string tagName;
};
