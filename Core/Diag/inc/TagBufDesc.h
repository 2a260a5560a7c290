#pragma once

#include <vector>

#include "RamBufDesc.h"

// A buffer also kept on a tag, in one byte-array field "da" to "dz" that holds its image: the buffer's
// name (up to its first "."), a zero, the seconds of the last entry, the slot of the oldest entry and N
// slots of S bytes. The requests to the tag handler wait for its answers.
class TagBufDesc : public RamBufDesc
{
public:
    TagBufDesc(const std::string& name, const std::string& format, int32_t kind, int32_t entries, int32_t timeMode,
               uint16_t entrySize, const std::string& tagName);

    // Polls the tag when present, then finds its field: the one that holds this buffer's image, else
    // the first free one.
    void prepare(uint32_t& waited) override;
    void init() override;
    void enter(const DiagEntry& entry) override;
    void enterValues32(const int32_t* values, uint32_t count) override;
    void enterValues64(const int64_t* values, uint32_t count) override;
    void dump() override;
    void reset() override;

    const std::string& getFieldName() const { return fieldName; }

private:
    void restore(const uint8_t* data, size_t size);
    void writeImage();
    uint8_t* slot(size_t index) { return image.data() + name.size() + 7 + index * slotLength; }

    std::string tagName;
    int32_t tagHandler = -1;
    uint16_t slotLength;
    std::string fieldName;
    bool present = false;
    uint16_t oldest = 0;
    std::vector<uint8_t> image;
};
