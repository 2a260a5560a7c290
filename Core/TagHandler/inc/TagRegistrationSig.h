#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A tag job handler's registration of one of its tags with the process "TagHandler": the block of the
// core that registered the tag, the tag's name, its technology, the identity of that core (type text,
// ":" and serial number) and the pid of the job handler that serves the tag. Only the thread that holds
// it touches it.
class TagRegistrationSig : public SigBase
{
    TYPED_OBJECT(TagRegistrationSig)

public:
    static constexpr int32_t TECHNOLOGY_RFID = 0;
    static constexpr int32_t TECHNOLOGY_EEPROM = 1;

    TagRegistrationSig(int32_t block, const std::string& tagName, int32_t technology, const std::string& identity,
                       int32_t handlerPid);
    ~TagRegistrationSig() override;

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    int32_t getTechnology() const { return technology; }
    const std::string& getIdentity() const { return identity; }
    int32_t getHandlerPid() const { return handlerPid; }

private:
    int32_t block;
    std::string tagName;
    int32_t technology;
    std::string identity;
    int32_t handlerPid;
};
