#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"

// A tag object's request to its job handler to set (job 0) or get (job 1) the tag's
// configuration values, answered with the result (and, for a get, the values). Only the thread that holds it touches it.
class TagConfigurationSig : public SigBase
{
    TYPED_OBJECT(TagConfigurationSig)

public:
    TagConfigurationSig(int32_t block, const std::string& tagName);
    ~TagConfigurationSig() override;

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    const std::vector<int32_t>& getValues() const { return values; }
    void setValues(const std::vector<int32_t>& value) { values = value; }
    int32_t getJob() const { return job; }
    void setJob(int32_t value) { job = value; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

private:
    int32_t block;
    std::string tagName;
    std::vector<int32_t> values;
    int32_t job = 2;
    int32_t result = 0;
};
