#pragma once

#include <cstdint>

#include "FatSegmentReadInterface.h"
#include "FatSegmentWriteInterface.h"
#include "ReStoRecordBase.h"

// The FAT of one segment: one 12-byte entry per data collection of the segment (next position of the
// same source, signed 16-bit, -1 for the last; 2 bytes not used; first consecutive number; used length;
// little-endian), the entries of a source chained through their next positions. While a transfer is out
// the storage process holds the buffer.
//
// Used only on the thread of the result data process (and its buffer by the storage process while a
// transfer is out).
class FatSegment : public FatSegmentWriteInterface, public FatSegmentReadInterface, public ReStoRecordBase
{
public:
    static constexpr uint32_t ENTRY_SIZE = 12;

    // entries must be above 0, else panic "FatSegment Constructor" (and no entry can be made).
    explicit FatSegment(int16_t entries);
    ~FatSegment() override;
    FatSegment(const FatSegment&) = delete;
    FatSegment& operator=(const FatSegment&) = delete;

    bool FirstNewEntry(uint32_t firstConsecNumber, uint32_t usedLength, int16_t& position) override;
    bool NextNewEntry(uint32_t firstConsecNumber, uint32_t usedLength, int16_t& position) override;
    int16_t GetNumberOfEntries() const override { return entriesPerFat; }

    void MarkAllEntriesUsed() override { usedCount = entriesPerFat; }
    void GetEntry(uint32_t& firstConsecNumber, uint32_t& usedLength, int16_t position) override;
    bool GetNextEntry(uint32_t& firstConsecNumber, uint32_t& usedLength, int16_t& position) override;
    bool FindEntryByConsecNumber(uint32_t consecutiveNumber, int16_t& position) override;
    int16_t GetUsedCount() const override { return usedCount; }

    // No entry used (back to the pool, or a fresh segment).
    void Clear() { usedCount = 0; }
    // Makes other (of the same number of entries) a copy of this FAT.
    void CreateAClone(FatSegment& other) const;

    void DetachFatSegmentBuffer(uint8_t*& out, uint32_t& length);
    void AttachFatSegmentBuffer(uint8_t* returned);
    void AttachAfterWorkWithRingBuffer(uint8_t* returned) override { AttachFatSegmentBuffer(returned); }
    void DetachBeforeWorkWithRingBuffer(uint8_t*& out, uint32_t& length) override
    {
        DetachFatSegmentBuffer(out, length);
    }

    // The buffer while the FAT holds it, null while it is out; for checks of what was stored.
    const uint8_t* GetBuffer() const { return buffer; }

private:
    // The entry at a used position; panics "FatSegment::GetFatEntryPointer" (null) otherwise.
    uint8_t* GetFatEntryPointer(int16_t position) const;
    bool IsValidPosition(int16_t position) const { return position >= 0 && position < usedCount; }
    bool NewEntry(uint32_t firstConsecNumber, uint32_t usedLength, int16_t& position);
    static void ReadEntry(const uint8_t* entry, uint32_t& firstConsecNumber, uint32_t& usedLength);

    int16_t usedCount = 0;
    int16_t entriesPerFat;
    uint32_t size;
    uint8_t* buffer;
    uint8_t* const ownBuffer;
};
