#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// What a tag read and a tag write carry alike: the tag (block and name), its user data area (capacity
// bytes; the signal never frees it), the bytes used and the data revision. Not a signal of its own:
// the read and the write signal derive from it. Only the thread that holds it touches it.
class TagImageSig : public SigBase
{
public:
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

protected:
    TagImageSig(int32_t block, const std::string& tagName) : block(block), tagName(tagName) {}

private:
    int32_t block;
    std::string tagName;
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t bytesUsed = 0;
    uint8_t revision = 1;
};
