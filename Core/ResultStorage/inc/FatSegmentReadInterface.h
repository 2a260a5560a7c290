#pragma once

#include <cstdint>

// What a reader uses of a segment's FAT: the entries of one source along their chain. Used on the thread
// of the result data process.
class FatSegmentReadInterface
{
public:
    virtual ~FatSegmentReadInterface() = default;
    // Every entry counts as used, so that the whole FAT is transferred when it is read back.
    virtual void MarkAllEntriesUsed() = 0;
    virtual void GetEntry(uint32_t& firstConsecNumber, uint32_t& usedLength, int16_t position) = 0;
    // Moves position to the next entry of the chain and gives its values; false at the chain's end.
    virtual bool GetNextEntry(uint32_t& firstConsecNumber, uint32_t& usedLength, int16_t& position) = 0;
    // Follows the chain from position to the entry whose first number is consecutiveNumber; false, the
    // position unchanged, when there is none.
    virtual bool FindEntryByConsecNumber(uint32_t consecutiveNumber, int16_t& position) = 0;
    virtual int16_t GetUsedCount() const = 0;
};
