#pragma once

#include <cstdint>

// What the segment operator reads of a data collection to make its FAT entry. Used on the thread of the
// result data process.
class DataCollectionInfoInterface
{
public:
    virtual ~DataCollectionInfoInterface() = default;
    virtual uint32_t GetSourceId() const = 0;
    // Consecutive numbers of the first and the last record written, 0 when none.
    virtual uint32_t GetFirstConsecNumber() const = 0;
    virtual uint32_t GetLastConsecNumber() const = 0;
    // Bytes in use: header and records.
    virtual uint32_t GetUsedLength() const = 0;
};
