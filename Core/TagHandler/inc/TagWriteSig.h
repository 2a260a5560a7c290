#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A tag object's image written to the tag by its job handler, answered with the result.
// The data is the tag object's own image: the job handler copies the first bytes-used bytes before
// it replies, and the signal never frees it. Only the thread that holds it touches it.
class TagWriteSig : public SigBase
{
    TYPED_OBJECT(TagWriteSig)

public:
    TagWriteSig(int32_t block, const std::string& tagName);
    ~TagWriteSig() override;

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    uint8_t* getData() const { return data; }
    void setData(uint8_t* value) { data = value; }
    int32_t getCapacity() const { return capacity; }
    void setCapacity(int32_t value) { capacity = value; }
    int32_t getBytesUsed() const { return bytesUsed; }
    void setBytesUsed(int32_t value) { bytesUsed = value; }
    uint8_t getRevision() const { return revision; }
    void setRevision(uint8_t value) { revision = value; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

private:
    int32_t block;
    std::string tagName;
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t bytesUsed = 0;
    uint8_t revision = 1;
    int32_t result = 0;
};
