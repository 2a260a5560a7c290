#pragma once

#include <cstdint>

#include "DataCollectionInfoInterface.h"
#include "DataCollectionReadInterface.h"
#include "DataCollectionWriteInterface.h"
#include "ReStoRecordBase.h"

// One data area of a segment: the records of one result source packed behind an 8-byte header (source
// id, number of records; little-endian), each record behind its 2-byte total length L (record length
// + 2) and beginning with its consecutive number, big-endian. A source fills it, the storage writes it
// into a data area, a reader has it read back and takes the records out. While a transfer is out the
// storage process holds the buffer, and every operation that needs it panics.
//
// Used only on the thread of the result data process (and its buffer by the storage process while a
// transfer is out).
class DataCollection : public DataCollectionReadInterface,
                       public DataCollectionWriteInterface,
                       public DataCollectionInfoInterface,
                       public ReStoRecordBase
{
public:
    static constexpr uint32_t HEADER_SIZE = 8;
    static constexpr uint32_t LENGTH_FIELD_SIZE = 2;
    static constexpr uint32_t CONSECUTIVE_NUMBER_SIZE = 4;

    // A collection of sizeInBytes rounded up to whole blocks; the buffer is not cleared.
    explicit DataCollection(uint16_t sizeInBytes);
    ~DataCollection() override;
    DataCollection(const DataCollection&) = delete;
    DataCollection& operator=(const DataCollection&) = delete;

    // The bytes of a collection of records that are not record data: header and length fields.
    static uint32_t MinAdminSize(uint32_t records) { return HEADER_SIZE + LENGTH_FIELD_SIZE * records; }

    void InitBeforeReadFromRingBuffer(uint32_t sourceId, uint32_t length, int32_t cuId) override;
    void InitializeForRead(uint32_t consecutiveNumber) override;
    bool CopyFromCollection(uint8_t* destination, uint32_t capacity, uint32_t& length) override;
    int32_t GetCuId() const override { return cuId; }

    void InitializeForWrite(uint32_t sourceId) override;
    // A record shorter than its consecutive number (4 bytes) does not fit either.
    bool CopyToCollection(uint8_t* record, uint16_t length, uint32_t consecutiveNumber) override;
    uint32_t GetNumberOfWrittenEntries() const override;

    uint32_t GetSourceId() const override { return sourceId; }
    uint32_t GetFirstConsecNumber() const override { return firstConsecNumber; }
    uint32_t GetLastConsecNumber() const override { return lastConsecNumber; }
    uint32_t GetUsedLength() const override { return usedLength; }

    // The buffer must be the collection's own, its header of the kept source.
    void AttachAfterWorkWithRingBuffer(uint8_t* returned) override;
    void DetachBeforeWorkWithRingBuffer(uint8_t*& out, uint32_t& length) override;

    uint32_t GetSize() const { return size; }
    // The buffer while the collection holds it, null while it is out; for checks of what was stored.
    const uint8_t* GetBuffer() const { return buffer; }

private:
    // Whether a whole record (length field and bytes) lies at offset within the used length.
    bool RecordLiesWithin(uint32_t offset) const;

    uint32_t size;
    uint8_t* buffer;
    bool initialised = false;
    uint32_t sourceId = 0;
    uint32_t numberOfRecords = 0;
    uint32_t usedLength = 0;
    int32_t cuId = 0;
    uint32_t firstConsecNumber = 0;
    uint32_t lastConsecNumber = 0;
    uint8_t* const ownBuffer;
    // Offset in the buffer of the record where the next write or read happens.
    uint32_t cursor = HEADER_SIZE;
    uint32_t recordsPassed = 0;
};
