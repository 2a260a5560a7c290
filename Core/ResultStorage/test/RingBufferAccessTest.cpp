/*
 * Tests how RingBufferAccess queues transfers, with the test process also playing the storage
 * process. A record gets a start block and goes to SetRequest; the test receives the resulting
 * message itself, turns it into a reply and passes that to GetRequestReply, which gives back the
 * record that has waited longest. The access is handed raw pointers, so the tests keep ownership
 * and their records must outlive the replies. Requests and replies arrive in one receive queue, so
 * outgoing requests are taken out before an answer is awaited.
 */
#include "AsyncTraceLines.h"
#include "DataCollection.h"
#include "FatSegment.h"
#include "PanicRecorder.h"
#include "ReStoBufferHandles.h"
#include "ResultStorageTestSupport.h"
#include "RingBufferAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t FIRST_BLOCK = 1;
constexpr int32_t LAST_BLOCK = 1023;

// A data collection of one record, set to be written at startBlock of segment.
std::unique_ptr<DataCollection> WriteRequest(int16_t segment, int32_t startBlock, uint16_t recordLength = 100)
{
    auto collection = std::make_unique<DataCollection>(10240);
    collection->InitializeForWrite(9);
    std::vector<uint8_t> record(recordLength, 1);
    // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that returns
    // a value.
    EXPECT_TRUE(collection->CopyToCollection(record.data(), recordLength, 1));
    collection->SetWriteDataRequest(segment, 0);
    // No RingBufferManager computes the block here, so the caller picks it. With 0 the record
    // counts as having no block and SetRequest refuses it.
    collection->SetStartBlock(startBlock);
    return collection;
}

// Answers a request received by the calling process as the storage process does, and receives the
// answer back.
SigPlain* AnswerAndTakeBack(SigPlain* request, uint32_t status = 0)
{
    uint32_t number = 0;
    ReStoStorageMessage::GetWord(*request, 0, number);
    // A reply carries the number of its request plus one: a write sent as 30216 comes back as
    // 30217, a read sent as 30214 as 30215.
    ReStoStorageMessage::SetWord(*request, ReStoStorageMessage::WORD_NUMBER, number + 1);
    ReStoStorageMessage::SetWord(*request, ReStoStorageMessage::WORD_STATUS, status);
    // The sender is the calling process, so the message lands in its own queue and request must
    // not be used afterwards. Other requests still waiting there could be received in place of the
    // answer. The caller has to free the reply; it is null if nothing came within 5 seconds.
    request->ReturnToSender();
    return ReceiveStorageMessage(5000);
}
}  // namespace

// The calling process plays the storage process: the access sends to it. It leaves the buffers as they
// are, so the reads are of source 0, whose header the read leaves in the buffer.
TEST(RingBufferAccessTest, EveryQueuedRequestIsOutAtOnceAndRepliesMatchByOrder)
{
    RingBufferAccess access(OSUtil::GetCurrentPid(), FIRST_BLOCK, LAST_BLOCK);
    auto first = WriteRequest(0, 13, 1000);
    auto fat = std::make_unique<FatSegment>(4);
    fat->MarkAllEntriesUsed();
    fat->SetReadFatRequest(3);
    fat->SetStartBlock(4);
    auto third = std::make_unique<DataCollection>(10240);
    third->InitBeforeReadFromRingBuffer(0, 10240, 5);
    third->SetReadDataRequest(3, 2, 17);
    third->SetStartBlock(293);
    access.SetRequest(first.get());
    access.SetRequest(fat.get());
    access.SetRequest(third.get());
    EXPECT_EQ(3u, access.GetQueueLength());
    EXPECT_EQ(3u, access.GetLargestQueueLength());

    // All three are out before any reply.
    std::vector<SigPlain*> out;
    // A timeout of 0 is enough, since the messages were sent to this very process before
    // SetRequest returned.
    while (SigPlain* message = ReceiveStorageMessage(0))
        out.push_back(message);
    ASSERT_EQ(3u, out.size());
    // Word 0 is the request number, word 4 the start block and word 5 the block count. At 512
    // bytes a block the 1000-byte record takes 2 blocks, the FAT of 4 entries 1 and the read of
    // 10240 bytes 20.
    const std::vector<std::vector<uint32_t>> expected = {
        {30216, 0, 0, 1, 13, 2, 0},
        {30214, 0, 0, 1, 4, 1, 0},
        {30214, 0, 0, 1, 293, 20, 0},
    };
    std::vector<uint32_t> handles;
    for (size_t index = 0; index < out.size(); ++index)
    {
        // Word 7 is the buffer handle, whose value the test cannot predict. It is kept for the
        // checks below, and the words are cut to the 7 predictable ones.
        std::vector<uint32_t> words = Words(*out[index], 12);
        handles.push_back(words[7]);
        EXPECT_NE(0u, words[7]);
        words.resize(7);
        EXPECT_EQ(expected[index], words) << index;
    }
    EXPECT_NE(handles[0], handles[1]);
    EXPECT_NE(handles[1], handles[2]);
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    // While a request is out, its handle leads to the whole buffer of the record.
    ASSERT_TRUE(ReStoBufferHandles::Instance().Find(handles[2], buffer, length));
    EXPECT_EQ(10240u, length);

    const ReStoRecordBase* expectedOrder[] = {first.get(), fat.get(), third.get()};
    const int32_t done[] = {ReStoRecordBase::WRITE_DONE, ReStoRecordBase::READ_DONE, ReStoRecordBase::READ_DONE};
    for (size_t index = 0; index < out.size(); ++index)
    {
        SigPlain* reply = AnswerAndTakeBack(out[index]);
        ASSERT_NE(reply, nullptr);
        ReStoRecordBase* finished = access.GetRequestReply(*reply);
        reply->free();
        EXPECT_EQ(expectedOrder[index], finished) << index;
        EXPECT_EQ(done[index], finished->GetAccess()) << index;
    }
    EXPECT_NE(nullptr, first->GetBuffer());
    EXPECT_NE(nullptr, fat->GetBuffer());
    EXPECT_NE(nullptr, third->GetBuffer());
    EXPECT_EQ(0u, access.GetQueueLength());
    // The largest length is a high-water mark, so it stays at 3 after the queue has drained.
    EXPECT_EQ(3u, access.GetLargestQueueLength());
    // A handle lives only as long as its request: the reply has ended it.
    EXPECT_FALSE(ReStoBufferHandles::Instance().Find(handles[0], buffer, length));
}

// Cancelling changes the state of a segment's records but leaves them queued, because their
// messages are already out and will be answered. If they were dropped early, matching by order
// would give the reply of the cancelled write to the write of segment 3.
TEST(RingBufferAccessTest, ARequestCancelledWhileOutKeepsItsStateAndGetsItsBufferBack)
{
    RingBufferAccess access(OSUtil::GetCurrentPid(), FIRST_BLOCK, LAST_BLOCK);
    // With 80 data blocks a segment from block 13 on, 173 and 193 are positions 0 and 1 of segment
    // 2, and 253 is position 0 of segment 3.
    auto write = WriteRequest(2, 173);
    auto read = std::make_unique<DataCollection>(10240);
    read->InitBeforeReadFromRingBuffer(0, 512, 1);
    read->SetReadDataRequest(2, 1, 0);
    read->SetStartBlock(193);
    auto other = WriteRequest(3, 253);
    access.SetRequest(write.get());
    access.SetRequest(read.get());
    access.SetRequest(other.get());
    access.CancelRequestsOfSegment(2);
    // The segment reused once more before the storage answers.
    access.CancelRequestsOfSegment(2);
    EXPECT_EQ(ReStoRecordBase::WRITE_CANCELLED, write->GetAccess());
    EXPECT_EQ(ReStoRecordBase::READ_CANCELLED, read->GetAccess());
    EXPECT_EQ(ReStoRecordBase::WRITE_REQUESTED, other->GetAccess());

    const int32_t after[] = {ReStoRecordBase::WRITE_CANCELLED, ReStoRecordBase::READ_CANCELLED,
                             ReStoRecordBase::WRITE_DONE};
    std::vector<SigPlain*> out;
    while (SigPlain* message = ReceiveStorageMessage(0))
        out.push_back(message);
    ASSERT_EQ(3u, out.size());
    for (size_t index = 0; index < out.size(); ++index)
    {
        const int32_t state = after[index];
        SigPlain* reply = AnswerAndTakeBack(out[index]);
        ASSERT_NE(reply, nullptr);
        ReStoRecordBase* finished = access.GetRequestReply(*reply);
        reply->free();
        EXPECT_EQ(state, finished->GetAccess());
    }
    EXPECT_NE(nullptr, write->GetBuffer());
    EXPECT_NE(nullptr, read->GetBuffer());

    PanicRecorder panics;
    // Cancelling a record directly is stricter than cancelling by segment: a record that is
    // already cancelled panics.
    write->SetRequestCanceled();
    EXPECT_EQ(std::vector<std::string>{"ReStoRecordBase::SetRequestCanceled - mAccess = 5"}, panics.Texts());
}

TEST(RingBufferAccessTest, ATransferEndsAtTheLatestOnTheBlockBeforeTheLastBlock)
{
    // Each read takes 10240 / 512 = 20 blocks, and start block plus count may not exceed
    // LAST_BLOCK: 1003 + 20 = 1023 passes, 1004 + 20 = 1024 panics.
    const struct
    {
        int32_t startBlock;
        std::vector<std::string> panics;
    } cases[] = {
        {1003, {}},  // blocks 1003 to 1022
        {1004, {"RingBufferAccess::HandleNextRequest lastBlock"}},
        {1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.startBlock);
        RingBufferAccess access(OSUtil::GetCurrentPid(), FIRST_BLOCK, LAST_BLOCK);
        auto collection = std::make_unique<DataCollection>(10240);
        collection->InitBeforeReadFromRingBuffer(0, 10240, 1);
        collection->SetReadDataRequest(0, 0, 0);
        collection->SetStartBlock(c.startBlock);
        PanicRecorder panics;
        access.SetRequest(collection.get());
        EXPECT_EQ(c.panics, panics.Texts());
        // The panic does not stop the transfer: the request still goes out with its 20 blocks. It
        // has to be taken and answered in each case, or the next case would receive the leftover.
        SigPlain* request = ReceiveStorageMessage(5000);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(20u, Words(*request, 6)[5]);
        SigPlain* reply = AnswerAndTakeBack(request);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(collection.get(), access.GetRequestReply(*reply));
        reply->free();
    }
}

TEST(RingBufferAccessTest, RequestsThatCannotBeSentAndFailedRepliesArePanics)
{
    RingBufferAccess access(OSUtil::GetCurrentPid(), FIRST_BLOCK, LAST_BLOCK);
    PanicRecorder panics;
    DataCollection fresh(10240);
    fresh.SetStartBlock(13);
    access.SetRequest(&fresh);  // no read or write set
    auto noBlock = WriteRequest(0, 0);
    access.SetRequest(noBlock.get());
    EXPECT_EQ(0u, access.GetQueueLength());
    EXPECT_EQ(nullptr, ReceiveStorageMessage(0));
    // With nothing queued there is no record a reply could belong to, so the result is null along
    // with a panic.
    EXPECT_EQ(nullptr, access.HandelRequestReply(0));
    EXPECT_EQ((std::vector<std::string>{"RingBufferAccess::SetRequest", "RingBufferAccess::SetRequest",
                                        "RingBufferAccess::HandelRequestReply"}),
              panics.Texts());

    AsyncTraceLines lines({"ReStoRingBufferAccess"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    // In both cases the request is still given back. A bad status returns the buffer too, while an
    // unknown reply number leaves the record without one, which causes the second panic.
    const struct
    {
        uint32_t replyNumber;  // 0: as the storage process answers
        uint32_t status;
        std::vector<std::string> panics;
        bool bufferBack;
    } cases[] = {
        {0, 1, {"RingBufferAccess::GetRequestReply: Status for write reply"}, true},
        {30300, 0, {"RingBufferAccess::GetRequestReply", "DataCollection::AttachReStoRecord pointer"}, false},
    };
    for (const auto& c : cases)
    {
        auto request = WriteRequest(0, 13);
        access.SetRequest(request.get());
        SigPlain* sent = ReceiveStorageMessage(5000);
        ASSERT_NE(sent, nullptr);
        SigPlain* reply = AnswerAndTakeBack(sent, c.status);
        ASSERT_NE(reply, nullptr);
        if (c.replyNumber != 0)
            ReStoStorageMessage::SetWord(*reply, 0, c.replyNumber);
        PanicRecorder replyPanics;
        // Drops the lines traced while sending, so that the first line taken below stems from the
        // reply.
        lines.Take();
        EXPECT_EQ(request.get(), access.GetRequestReply(*reply));
        reply->free();
        EXPECT_EQ(c.panics, replyPanics.Texts());
        EXPECT_EQ(c.bufferBack, request->GetBuffer() != nullptr);
        if (c.replyNumber != 0)
        {
            EXPECT_EQ("RingBufferAccess:GetRequestReply: 30300", lines.Take().at(0));
        }
    }
}
