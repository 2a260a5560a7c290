#pragma once

#include <cstdint>

// The storage request that every object travelling to the medium carries (a data collection or a FAT
// segment): which area, segment and FAT position it belongs to, its start block and where the request
// stands. The subclass gives its buffer out before the transfer and takes it back after it. Used only
// on the thread of the result data process.
class ReStoRecordBase
{
public:
    enum Area : int32_t
    {
        AREA_DATA = 0,
        AREA_FAT = 1,
    };
    enum Access : int32_t
    {
        READ_REQUESTED = 0,
        READ_DONE = 1,
        WRITE_REQUESTED = 2,
        WRITE_DONE = 3,
        READ_CANCELLED = 4,
        WRITE_CANCELLED = 5,
        ACCESS_NONE = 6,
    };

    explicit ReStoRecordBase(int32_t area);
    virtual ~ReStoRecordBase();

    // The transfer is done: the buffer comes back.
    virtual void AttachAfterWorkWithRingBuffer(uint8_t* buffer) = 0;
    // The buffer and the number of bytes to transfer go out; the object no longer holds the buffer.
    virtual void DetachBeforeWorkWithRingBuffer(uint8_t*& buffer, uint32_t& length) = 0;

    void SetReadDataRequest(int16_t segment, int16_t entry, int16_t requestTag);
    void SetReadFatRequest(int16_t segment);
    void SetWriteDataRequest(int16_t segment, int16_t entry);
    void SetWriteFatRequest(int16_t segment);
    // A request that is out at the storage: read requested becomes read cancelled, write requested write
    // cancelled; any other state panics "ReStoRecordBase::SetRequestCanceled - mAccess = " and the state.
    void SetRequestCanceled();
    // After the reply: read and write requested become done; a cancelled request stays cancelled.
    void CompleteRequest();

    int32_t GetArea() const { return area; }
    int32_t GetAccess() const { return mAccess; }
    int16_t GetSegment() const { return segment; }
    int16_t GetEntry() const { return entry; }
    int32_t GetStartBlock() const { return startBlock; }
    void SetStartBlock(int32_t block) { startBlock = block; }
    int16_t GetRequestTag() const { return requestTag; }

private:
    void SetRequest(int32_t access, int16_t newSegment, int16_t newEntry, int16_t tag);

    int32_t area;
    int32_t mAccess = ACCESS_NONE;
    int16_t segment = 0;
    int16_t entry = 0;
    int32_t startBlock = 0;
    int16_t requestTag = 0;
};
