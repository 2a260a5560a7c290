#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A tag job handler's report of a tag read to the process "TagHandler": the user data area
// (capacity bytes, malloc'ed; it passes with the signal to the tag object, the signal never frees it),
// the bytes used, the kind (1 RFID, 2 EEPROM: the width of a field's length), the data revision and
// whether the same transponder reappeared. Only the thread that holds it touches it.
class TagReadSig : public SigBase
{
    TYPED_OBJECT(TagReadSig)

public:
    TagReadSig(int32_t block, const std::string& tagName);
    ~TagReadSig() override;

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    uint8_t* getData() const { return data; }
    void setData(uint8_t* value) { data = value; }
    int32_t getCapacity() const { return capacity; }
    void setCapacity(int32_t value) { capacity = value; }
    int32_t getBytesUsed() const { return bytesUsed; }
    void setBytesUsed(int32_t value) { bytesUsed = value; }
    int32_t getKind() const { return kind; }
    void setKind(int32_t value) { kind = value; }
    uint8_t getRevision() const { return revision; }
    void setRevision(uint8_t value) { revision = value; }
    uint8_t getReappeared() const { return reappeared; }
    void setReappeared(uint8_t value) { reappeared = value; }

private:
    int32_t block;
    std::string tagName;
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t bytesUsed = 0;
    int32_t kind = 0;
    uint8_t revision = 1;
    uint8_t reappeared = 0;
};
