#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A tag object's status query to its job handler, answered with the status (0 Inactive to
// 4 Error, 5 no such tag). Only the thread that holds it touches it.
class TagStatusSig : public SigBase
{
    TYPED_OBJECT(TagStatusSig)

public:
    TagStatusSig(int32_t block, const std::string& tagName);
    ~TagStatusSig() override;

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    int32_t getStatus() const { return status; }
    void setStatus(int32_t value) { status = value; }

private:
    int32_t block;
    std::string tagName;
    int32_t status = 5;
};
