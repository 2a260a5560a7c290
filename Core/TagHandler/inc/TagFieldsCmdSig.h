#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A client's query of the field names of a tag of its block (joined by ", "), answered
// with the result. Only the thread that holds it touches it.
class TagFieldsCmdSig : public SigBase
{
    TYPED_OBJECT(TagFieldsCmdSig)

public:
    explicit TagFieldsCmdSig(const std::string& tagName);
    ~TagFieldsCmdSig() override;

    const std::string& getTagName() const { return tagName; }
    const std::string& getFieldNames() const { return fieldNames; }
    void setFieldNames(const std::string& value) { fieldNames = value; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

private:
    std::string tagName;
    std::string fieldNames;
    int32_t result = 0;
};
