#pragma once

#include <cstdint>
#include <deque>

class ReStoRecordBase;
class SigPlain;

// The way of the result storage's requests to the storage process and back. Every request is sent the
// moment it is queued, so all queued requests are out at the storage process at once; the queue only
// remembers their order, and each reply belongs to the oldest queued request, because the storage
// process answers in the order it received them. Used only on the thread of the result data process.
class RingBufferAccess
{
public:
    // Transfers stay within firstBlock and the block before lastBlock.
    RingBufferAccess(int32_t storagePid, int32_t firstBlock, int32_t lastBlock);
    // Deletes every request still queued.
    virtual ~RingBufferAccess();
    RingBufferAccess(const RingBufferAccess&) = delete;
    RingBufferAccess& operator=(const RingBufferAccess&) = delete;

    // Asks the storage process at storagePid for the size of its medium and waits for the answer
    // without a time limit, taking no other signal meanwhile: the number of blocks, 0 when the medium
    // reports a failure. Called by the requester's process before it makes its access.
    static uint32_t ExamineMedium(int32_t storagePid);

    // Queues a request that has a read or write set and a start block, and sends it at once; any other
    // request panics "RingBufferAccess::SetRequest" and is not queued. The access holds it until its
    // reply.
    void SetRequest(ReStoRecordBase* request);
    // Sends the request to the storage process: its buffer goes out under a new handle, which is
    // answered.
    uint32_t HandleNextRequest(ReStoRecordBase* request);
    void HandleReadRequest(int32_t startBlock, uint32_t bufferHandle, uint32_t blocks);
    void HandleWriteRequest(int32_t startBlock, uint32_t bufferHandle, uint32_t blocks);
    // The request that a reply of the storage process finishes, its buffer back; a reply with a status
    // other than 0 panics first. Null when no request was queued.
    ReStoRecordBase* GetRequestReply(const SigPlain& reply);
    // Takes the oldest queued request out, gives it the buffer under the handle and completes it.
    ReStoRecordBase* HandelRequestReply(uint32_t bufferHandle);
    // Marks every queued request of the segment cancelled; each still comes back through its reply.
    void CancelRequestsOfSegment(int16_t segment);

    uint32_t GetLargestQueueLength() const { return largestQueueLength; }
    uint32_t GetQueueLength() const { return static_cast<uint32_t>(queue.size()); }

private:
    struct QueuedRequest
    {
        ReStoRecordBase* request;
        uint32_t bufferHandle;
    };

    void SendTransfer(uint32_t number, int32_t startBlock, uint32_t bufferHandle, uint32_t blocks,
                      const char* failureText);

    // Newest at the front.
    std::deque<QueuedRequest> queue;
    int32_t storagePid;
    int32_t firstBlock;
    int32_t lastBlock;
    uint32_t largestQueueLength = 0;
};
