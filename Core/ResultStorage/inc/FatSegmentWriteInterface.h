#pragma once

#include <cstdint>

// What the segment operator uses to enter the data collections written into a segment into its FAT:
// the first entry of a source starts its chain, each further one is linked behind the last. Used on the
// thread of the result data process.
class FatSegmentWriteInterface
{
public:
    virtual ~FatSegmentWriteInterface() = default;
    // A new entry that starts a chain; its position in position. False when the FAT is full.
    virtual bool FirstNewEntry(uint32_t firstConsecNumber, uint32_t usedLength, int16_t& position) = 0;
    // A new entry linked behind the entry at position (the chain's last), whose position it then holds.
    // False, the chain unchanged, when the FAT is full.
    virtual bool NextNewEntry(uint32_t firstConsecNumber, uint32_t usedLength, int16_t& position) = 0;
    virtual int16_t GetNumberOfEntries() const = 0;
};
