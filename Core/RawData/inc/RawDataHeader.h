#pragma once

#include <cstdint>

// The header at the start of every raw-data record: a common part of 10 bytes (first word, format
// byte 1, header id, last word; the two words are written as 0), then the fields of the record's kind.
// Each kind is a subclass; a record buffer asks its header for its size and writes it when the record
// is finished. A value: used by one thread at a time, its owner's.
class RawDataHeader
{
public:
    explicit RawDataHeader(uint8_t headerId);
    RawDataHeader(const RawDataHeader&) = delete;
    RawDataHeader& operator=(const RawDataHeader&) = delete;

    // One pass of SerializeBase over the whole header; here the common part.
    virtual void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    virtual ~RawDataHeader();

    // The byte count of a size pass.
    uint32_t SerializedSize();
    void SetItemCount(uint16_t count) { itemCount = count; }
    uint16_t GetItemCount() const { return itemCount; }
    uint8_t GetHeaderId() const { return headerId; }

protected:
    // The id; one that is neither of the two that a paired class serves is reported as a panic.
    static uint8_t CheckedId(uint8_t headerId, uint8_t first, uint8_t second);

    // Written by the kinds whose header carries it.
    uint16_t itemCount = 0;

private:
    int32_t firstWord = 0;
    uint8_t formatByte = 1;
    uint8_t headerId;
    int32_t lastWord = 0;
};
