#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A client's status query of a tag of its block, answered with the status (5 for an
// unknown tag) and the result. Only the thread that holds it touches it.
class TagStatusCmdSig : public SigBase
{
    TYPED_OBJECT(TagStatusCmdSig)

public:
    explicit TagStatusCmdSig(const std::string& tagName);
    ~TagStatusCmdSig() override;

    const std::string& getTagName() const { return tagName; }
    int32_t getStatus() const { return status; }
    void setStatus(int32_t value) { status = value; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

private:
    std::string tagName;
    int32_t status = 5;
    int32_t result = 0;
};
