#pragma once

#include <cstdint>

// What a reader of a data collection uses: prepare it for a read from the ring buffer, start at a
// consecutive number and take the records out one by one. Used on the thread of the result data process.
class DataCollectionReadInterface
{
public:
    virtual ~DataCollectionReadInterface() = default;
    // The collection is to be read for the unit cuId from the data area of sourceId that holds length
    // bytes.
    virtual void InitBeforeReadFromRingBuffer(uint32_t sourceId, uint32_t length, int32_t cuId) = 0;
    // Starts at the record with consecutiveNumber; 0 starts at the first record.
    virtual void InitializeForRead(uint32_t consecutiveNumber) = 0;
    // Copies the next record (its consecutive number in front) to destination, at most capacity bytes,
    // and gives its length; false when no record is left.
    virtual bool CopyFromCollection(uint8_t* destination, uint32_t capacity, uint32_t& length) = 0;
    // The unit the read was made for.
    virtual int32_t GetCuId() const = 0;
};
