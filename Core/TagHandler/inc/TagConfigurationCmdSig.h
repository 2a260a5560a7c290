#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"

// A client's request to the process "TagHandler" to set (job 0) or get (job 1) the
// configuration values of a tag of its block, answered with the result (and, for a get, the values). Only the thread that holds it touches it.
class TagConfigurationCmdSig : public SigBase
{
    TYPED_OBJECT(TagConfigurationCmdSig)

public:
    explicit TagConfigurationCmdSig(const std::string& tagName);
    ~TagConfigurationCmdSig() override;

    const std::string& getTagName() const { return tagName; }
    const std::vector<int32_t>& getValues() const { return values; }
    void setValues(const std::vector<int32_t>& value) { values = value; }
    int32_t getJob() const { return job; }
    void setJob(int32_t value) { job = value; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

private:
    std::string tagName;
    std::vector<int32_t> values;
    int32_t job = 2;
    int32_t result = 0;
};
