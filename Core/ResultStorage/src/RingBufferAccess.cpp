/*
 * Sends the reads and writes of the ring buffer to the storage process as plain messages and
 * matches the answers to the waiting requests. SetRequest queues a request, detaches its buffer
 * and sends a handle for it; GetRequestReply checks the answer, gives the buffer back and
 * completes the request. Requests enter the queue at the front and leave at the back, so answers
 * have to come in the order of sending. While a request is queued, the queue owns it.
 */
#include "RingBufferAccess.h"

#include "Assertion.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ReStoBufferHandles.h"
#include "ReStoCalculate.h"
#include "ReStoRecordBase.h"
#include "ReStoStorageMessage.h"
#include "SigPlain.h"
#include "Trace.h"

namespace
{
TraceScope accessScope("ReStoRingBufferAccess");
}  // namespace

RingBufferAccess::RingBufferAccess(int32_t storagePid, int32_t firstBlock, int32_t lastBlock)
    : storagePid(storagePid), firstBlock(firstBlock), lastBlock(lastBlock)
{
}

RingBufferAccess::~RingBufferAccess()
{
    // Requests without an answer are still owned by the queue. Their handles are released too, so
    // that no entry for them stays registered.
    for (const QueuedRequest& queued : queue)
    {
        ReStoBufferHandles::Instance().Release(queued.bufferHandle);
        delete queued.request;
    }
}

// Asks the storage process for its number of blocks and waits for the answer without a time limit.
// 0 stands for each kind of failure, so a caller cannot tell a refused request from an empty
// medium.
uint32_t RingBufferAccess::ExamineMedium(int32_t storagePid)
{
    SigPlain* request = ReStoStorageMessage::New(ReStoStorageMessage::EXAMINE_REQUEST_SIZE,
                                                 {ReStoStorageMessage::EXAMINE_REQUEST, 0});
    if (request == nullptr)
    {
        PANIC("RingBufferAccess: disk request");
        return 0;
    }
    request->Send(storagePid);
    // Plain buffers travel under the plain class word, whatever number their first word carries.
    const int plainOnly[] = {1, static_cast<int>(OSUtil::PLAIN_CLASS_WORD)};
    SigPlain* reply = signalCast<SigPlain>(OSUtil::Receive(plainOnly, OSUtil::RECEIVE_WAIT_FOREVER));
    if (reply == nullptr)
        return 0;
    uint32_t number = 0;
    uint32_t status = ReStoStorageMessage::STATUS_REFUSED;
    uint32_t blocks = 0;
    // A word that cannot be read makes the whole answer count as failed, even if the words before
    // it were good.
    const bool read = ReStoStorageMessage::GetWord(*reply, ReStoStorageMessage::WORD_NUMBER, number) &&
                      ReStoStorageMessage::GetWord(*reply, ReStoStorageMessage::WORD_STATUS, status) &&
                      ReStoStorageMessage::GetWord(*reply, ReStoStorageMessage::WORD_BLOCKS, blocks);
    // The words have been copied out, so the reply can be freed before they are judged.
    reply->free();
    return read && number == ReStoStorageMessage::EXAMINE_REPLY && status == ReStoStorageMessage::STATUS_DONE ? blocks
                                                                                                             : 0;
}

void RingBufferAccess::SetRequest(ReStoRecordBase* request)
{
    const int32_t access = request->GetAccess();
    // A refused request is not queued and nothing is sent for it, so no answer may be expected.
    if ((access != ReStoRecordBase::READ_REQUESTED && access != ReStoRecordBase::WRITE_REQUESTED) ||
        request->GetStartBlock() == 0)
    {
        PANIC("RingBufferAccess::SetRequest");
        return;
    }
    // Handle 0 is a placeholder until HandleNextRequest has registered the buffer. The request is
    // queued before its message is sent, so that it has its place when the answer is handled.
    queue.push_front(QueuedRequest{request, 0});
    if (queue.size() > largestQueueLength)
        largestQueueLength = static_cast<uint32_t>(queue.size());
    queue.front().bufferHandle = HandleNextRequest(request);
}

uint32_t RingBufferAccess::HandleNextRequest(ReStoRecordBase* request)
{
    TRACE_STREAM(accessScope, 2, "RingBufferAccess::HandleNextRequest: PID " << storagePid);
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    // The request gives up its buffer for the time of the transfer and gets it back in
    // HandelRequestReply.
    request->DetachBeforeWorkWithRingBuffer(buffer, length);
    // The handle is registered for whole blocks, not for length, so the buffer has to reach to the
    // end of its last block.
    const uint32_t blocks = ReStoCalculate::NumberOfNeededBlocks(length);
    const int32_t start = request->GetStartBlock();
    // With lastBlock 999, a start at 990 and 9 blocks give 999 and pass, using blocks 990 to 998;
    // 10 blocks give 1000 and raise PANIC. The sum is made in 64 bits so that it cannot wrap.
    if (start < firstBlock)
        PANIC("RingBufferAccess::HandleNextRequest firstBlock");
    // A transfer ends at the latest on the block before the last block.
    if (static_cast<int64_t>(start) + blocks > lastBlock)
        PANIC("RingBufferAccess::HandleNextRequest lastBlock");
    // The storage process checks every transfer against its medium and this extent as well.
    const uint32_t handle =
        buffer != nullptr ? ReStoBufferHandles::Instance().Register(buffer, blocks * ReStoCalculate::BLOCK_SIZE) : 0;
    if (request->GetAccess() == ReStoRecordBase::READ_REQUESTED)
        HandleReadRequest(start, handle, blocks);
    else if (request->GetAccess() == ReStoRecordBase::WRITE_REQUESTED)
        HandleWriteRequest(start, handle, blocks);
    else
        PANIC("RingBufferAccess::HandleNextRequest");
    return handle;
}

void RingBufferAccess::HandleReadRequest(int32_t startBlock, uint32_t bufferHandle, uint32_t blocks)
{
    TRACE_STREAM(accessScope, 1,
                 "RingBufferAccess::HandleReadRequest( READ: StartBlock=" << startBlock << ", NumBlocks=" << blocks
                                                                          << ")");
    SendTransfer(ReStoStorageMessage::READ_REQUEST, startBlock, bufferHandle, blocks, "ReSto-SigPlain: write plain data");
}

void RingBufferAccess::HandleWriteRequest(int32_t startBlock, uint32_t bufferHandle, uint32_t blocks)
{
    TRACE_STREAM(accessScope, 1,
                 "RingBufferAccess::HandleWriteRequest( WRITE: StartBlock=" << startBlock << ", NumBlocks=" << blocks
                                                                            << ")");
    SendTransfer(ReStoStorageMessage::WRITE_REQUEST, startBlock, bufferHandle, blocks, "RingBufferAccess: write request");
}

// Shared by reads and writes, which differ in the message number and the failure text.
void RingBufferAccess::SendTransfer(uint32_t number, int32_t startBlock, uint32_t bufferHandle, uint32_t blocks,
                                    const char* failureText)
{
    // The position of each value is fixed by the message layout: number first, start block and
    // block count fifth and sixth, handle last. The buffer is named by its handle, not by its
    // address.
    SigPlain* message = ReStoStorageMessage::New(
        ReStoStorageMessage::TRANSFER_SIZE,
        {number, 0, 0, 1, static_cast<uint32_t>(startBlock), blocks, 0, bufferHandle});
    if (message == nullptr)
    {
        PANIC(failureText);
        return;
    }
    message->Send(storagePid);
}

ReStoRecordBase* RingBufferAccess::GetRequestReply(const SigPlain& reply)
{
    uint32_t number = 0;
    // A word that cannot be read keeps its starting value, so an answer without a status counts as
    // refused.
    uint32_t status = ReStoStorageMessage::STATUS_REFUSED;
    uint32_t handle = 0;
    ReStoStorageMessage::GetWord(reply, ReStoStorageMessage::WORD_NUMBER, number);
    ReStoStorageMessage::GetWord(reply, ReStoStorageMessage::WORD_STATUS, status);
    ReStoStorageMessage::GetWord(reply, ReStoStorageMessage::WORD_BUFFER, handle);
    if (number == ReStoStorageMessage::READ_DONE)
    {
        TRACE_STREAM(accessScope, 2, "RingBufferAccess:GetRequestReply: READ");
        if (status != ReStoStorageMessage::STATUS_DONE)
            PANIC("RingBufferAccess::GetRequestReply: Status for read reply");
    }
    else if (number == ReStoStorageMessage::WRITE_DONE)
    {
        TRACE_STREAM(accessScope, 2, "RingBufferAccess:GetRequestReply: WRITE");
        if (status != ReStoStorageMessage::STATUS_DONE)
            PANIC("RingBufferAccess::GetRequestReply: Status for write reply");
    }
    else
    {
        TRACE_STREAM(accessScope, 1, "RingBufferAccess:GetRequestReply: " << number);
        PANIC("RingBufferAccess::GetRequestReply");
        handle = 0;
    }
    // The oldest request is finished whatever the answer says. Leaving it in the queue would match
    // the following answers to the wrong requests.
    return HandelRequestReply(handle);
}

ReStoRecordBase* RingBufferAccess::HandelRequestReply(uint32_t bufferHandle)
{
    if (queue.empty())
    {
        PANIC("RingBufferAccess::HandelRequestReply");
        return nullptr;
    }
    // Copied, because pop_back destroys the element in the queue.
    const QueuedRequest oldest = queue.back();
    queue.pop_back();
    uint8_t* buffer = ReStoBufferHandles::Instance().Release(bufferHandle);
    // If the answer names another handle, the one of the oldest request is released as well. With
    // 7 in the queue and 0 in the answer, first 0 and then 7 is released.
    if (bufferHandle != oldest.bufferHandle)
        ReStoBufferHandles::Instance().Release(oldest.bufferHandle);
    oldest.request->AttachAfterWorkWithRingBuffer(buffer);
    oldest.request->CompleteRequest();
    // The request has left the queue, so the destructor will not delete it. It now belongs to the
    // caller.
    return oldest.request;
}

// Marks waiting requests but leaves them in the queue, as their answers still come and need their
// place. With requests for segments 4, 5 and 4, cancelling 4 marks the first and the third, and
// the queue still holds three.
void RingBufferAccess::CancelRequestsOfSegment(int16_t segment)
{
    // A segment may be reused again before the storage has answered: what is cancelled stays so.
    for (const QueuedRequest& queued : queue)
    {
        const int32_t access = queued.request->GetAccess();
        if (queued.request->GetSegment() == segment &&
            (access == ReStoRecordBase::READ_REQUESTED || access == ReStoRecordBase::WRITE_REQUESTED))
            queued.request->SetRequestCanceled();
    }
}
