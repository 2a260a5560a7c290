#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A dynamic core's request that its block may use a tag of the static core by name; not
// answered. Only the thread that holds it touches it.
class TagRegisterExtraBlockSig : public SigBase
{
    TYPED_OBJECT(TagRegisterExtraBlockSig)

public:
    explicit TagRegisterExtraBlockSig(const std::string& tagName);
    ~TagRegisterExtraBlockSig() override;

    const std::string& getTagName() const { return tagName; }

private:
    std::string tagName;
};
