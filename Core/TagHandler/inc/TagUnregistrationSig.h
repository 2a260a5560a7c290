#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A tag job handler's removal of one of its tags from the process "TagHandler". Only the thread that holds it touches it.
class TagUnregistrationSig : public SigBase
{
    TYPED_OBJECT(TagUnregistrationSig)

public:
    TagUnregistrationSig(int32_t block, const std::string& tagName);
    ~TagUnregistrationSig() override;

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }

private:
    int32_t block;
    std::string tagName;
};
