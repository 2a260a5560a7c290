#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A client's request to the process "TagHandler" to activate (job 0) or deactivate (job 1)
// a tag of its block, answered with the result. Only the thread that holds it touches it.
class TagActivationCmdSig : public SigBase
{
    TYPED_OBJECT(TagActivationCmdSig)

public:
    explicit TagActivationCmdSig(const std::string& tagName);
    ~TagActivationCmdSig() override;

    const std::string& getTagName() const { return tagName; }
    int32_t getJob() const { return job; }
    void setJob(int32_t value) { job = value; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

private:
    std::string tagName;
    int32_t job = 2;
    int32_t result = 0;
};
