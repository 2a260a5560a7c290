#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A tag object's request to its job handler to activate (job 0) or deactivate (job 1)
// the tag, answered with the result. Only the thread that holds it touches it.
class TagActivationSig : public SigBase
{
    TYPED_OBJECT(TagActivationSig)

public:
    TagActivationSig(int32_t block, const std::string& tagName);
    ~TagActivationSig() override;

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    int32_t getJob() const { return job; }
    void setJob(int32_t value) { job = value; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

private:
    int32_t block;
    std::string tagName;
    int32_t job = 2;
    int32_t result = 0;
};
