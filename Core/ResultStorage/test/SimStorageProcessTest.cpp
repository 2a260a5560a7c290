/*
 * Sends storage messages to a simulated storage process and checks its replies, the bytes copied
 * and the panics raised. The fixture gives each test its own started storage, and its helpers
 * register a buffer under a handle, send one transfer request, wait for the reply and release the
 * handle. The test's own process is the requester, so replies arrive in its signal queue and must
 * be received and freed there. Requests that get no reply are followed through trace lines, and
 * the last test goes through RingBufferAccess instead of hand-made messages.
 */
#include "AsyncTraceLines.h"
#include "DataCollection.h"
#include "PanicRecorder.h"
#include "ReStoBufferHandles.h"
#include "ResultStorageTestSupport.h"
#include "RingBufferAccess.h"
#include "SigSimStorageProcessStop.h"
#include "SimStorageProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The tests below show blocks 1 to 1022 as the usable range for transfers: block 0 is refused, and
// so is a transfer that reaches block 1023.
constexpr uint32_t MEDIUM_BYTES = 524288;  // 1024 blocks

// The calling process talks to a "SimStorage" of its own.
class SimStorageProcessTest : public ::testing::Test
{
protected:
    SimStorageProcessTest() : storage(std::make_unique<SimStorageProcess>(MEDIUM_BYTES)) { storage->Start(); }

    // Sends a transfer request and waits for its reply; its words, or empty when none came.
    std::vector<uint32_t> Transfer(uint32_t number, uint32_t start, uint32_t count, uint32_t handle, uint32_t unit = 0,
                                   uint32_t operations = 1)
    {
        // Word 1 is the status, sent as 0 and filled in by the storage. The buffer travels only as
        // a handle, so it must be registered in this process before the call.
        SigPlain* request = ReStoStorageMessage::New(ReStoStorageMessage::TRANSFER_SIZE,
                                                     {number, 0, unit, operations, start, count, 0, handle});
        request->Send(storage->GetPid());
        SigPlain* reply = ReceiveStorageMessage(WAIT_UNTIL_BOUND_MS);
        if (reply == nullptr)
            return {};
        // The words are copied out first because the reply is freed right after.
        std::vector<uint32_t> words = Words(*reply, 12);
        reply->free();
        return words;
    }

    // Writes blocks of the byte value, registered under a handle of their own.
    void WriteBlocks(uint32_t start, uint32_t count, uint8_t value)
    {
        std::vector<uint8_t> bytes(count * 512, value);
        const uint32_t handle = ReStoBufferHandles::Instance().Register(bytes.data(), count * 512);
        // The transfer returns only after the reply or the timeout, so the local buffer stays
        // alive while the storage works on it. When no reply came the result is empty and at(1)
        // throws, which ends the test instead of reading past the end.
        EXPECT_EQ(0u, Transfer(ReStoStorageMessage::WRITE_REQUEST, start, count, handle).at(1));
        ReStoBufferHandles::Instance().Release(handle);
    }
    std::vector<uint8_t> ReadBlocks(uint32_t start, uint32_t count)
    {
        // Zeroed first, so that non-zero bytes in the result can only have come from the medium.
        std::vector<uint8_t> bytes(count * 512, 0);
        const uint32_t handle = ReStoBufferHandles::Instance().Register(bytes.data(), count * 512);
        EXPECT_EQ(0u, Transfer(ReStoStorageMessage::READ_REQUEST, start, count, handle).at(1));
        ReStoBufferHandles::Instance().Release(handle);
        return bytes;
    }

    std::unique_ptr<SimStorageProcess> storage;
};

// One block of 512 bytes per value, so {0xA1, 0xB2} gives 1024 bytes.
std::vector<uint8_t> Blocks(std::initializer_list<uint8_t> values)
{
    std::vector<uint8_t> bytes;
    for (uint8_t value : values)
        bytes.insert(bytes.end(), 512, value);
    return bytes;
}
}  // namespace

TEST_F(SimStorageProcessTest, TheExamineReplyCarriesTheNumberOfBlocksAndOtherSignalsStayQueued)
{
    // Sent to the test's own process, not to the storage, so it lies in the queue ahead of the
    // examine reply. ExamineMedium has to pick out its reply and leave this signal for the receive
    // below.
    auto* other = new SigSimStorageProcessStop;
    other->Send(OSUtil::GetCurrentPid());
    EXPECT_EQ(1024u, RingBufferAccess::ExamineMedium(storage->GetPid()));
    SigBase* stillQueued = OSUtil::Receive(nullptr, 0);
    EXPECT_NE(nullptr, signalCast<SigSimStorageProcessStop>(stillQueued));
    if (stillQueued != nullptr)
        stillQueued->free();

    // A size that is no multiple of 512 is rounded up to whole blocks: 513 and 1000 bytes both
    // give 2.
    const struct
    {
        uint32_t bytes;
        uint32_t blocks;
    } cases[] = {{512, 1}, {513, 2}, {1000, 2}, {MEDIUM_BYTES, 1024}};
    for (const auto& c : cases)
    {
        SimStorageProcess sized(c.bytes);
        sized.Start();
        EXPECT_EQ(c.blocks, sized.GetNumberOfBlocks()) << c.bytes;
        EXPECT_EQ(c.blocks, RingBufferAccess::ExamineMedium(sized.GetPid())) << c.bytes;
    }
}

TEST_F(SimStorageProcessTest, ReadsAndWritesCopyTheRequestedBlocks)
{
    WriteBlocks(4, 4, 0xA1);
    // Overwrites the middle of blocks 4 to 7, so the read back shows that blocks 4 and 7 keep the
    // first value.
    WriteBlocks(5, 2, 0xB2);
    EXPECT_EQ(Blocks({0xA1, 0xB2, 0xB2, 0xA1}), ReadBlocks(4, 4));

    // The reply is the request with its number and status changed.
    std::vector<uint8_t> bytes(512 * 20, 0);
    const uint32_t handle = ReStoBufferHandles::Instance().Register(bytes.data(), 512 * 20);
    // Blocks 1003 to 1022 are the highest a transfer may touch; one more block would be refused.
    EXPECT_EQ((std::vector<uint32_t>{30217, 0, 0, 1, 1003, 20, 0, handle, 0, 0, 0, 0}),
              Transfer(ReStoStorageMessage::WRITE_REQUEST, 1003, 20, handle));
    // Block 1 is the lowest accepted start, and a transfer may be smaller than the registered
    // buffer.
    EXPECT_EQ((std::vector<uint32_t>{30215, 0, 0, 1, 1, 1, 0, handle, 0, 0, 0, 0}),
              Transfer(ReStoStorageMessage::READ_REQUEST, 1, 1, handle));
    ReStoBufferHandles::Instance().Release(handle);
}

TEST_F(SimStorageProcessTest, ARequestThatFailsACheckIsRefusedAndNothingIsTouched)
{
    // Known contents at both ends of the medium, where the cases aim. The buffer below holds a
    // third value, so a copy in either direction would show.
    WriteBlocks(1, 4, 0x11);
    WriteBlocks(1020, 3, 0x22);
    std::vector<uint8_t> bytes(512 * 4, 0x5A);
    const uint32_t handle = ReStoBufferHandles::Instance().Register(bytes.data(), 512 * 4);
    // A wrong unit or operation count is refused with a panic that names the direction; the other
    // cases share the panics of one common check. The limits are tight: 1020 + 4 reaches block
    // 1023, and 5 blocks exceed the 4 of the buffer. In the wrapping case 2 + 0xFFFFFFFF is 1 in
    // 32 bits, so a check of the plain sum would take it for a small transfer.
    const struct
    {
        const char* what;
        uint32_t start;
        uint32_t count;
        uint32_t handle;
        uint32_t unit;
        uint32_t operations;
        const char* readPanic;
        const char* writePanic;
    } cases[] = {
        {"unit", 1, 1, handle, 1, 1, "SimStorageProcess:ReadRequest", "SimStorageProcess:WriteRequest"},
        {"operations", 1, 1, handle, 0, 2, "SimStorageProcess:ReadRequest", "SimStorageProcess:WriteRequest"},
        {"unknown buffer", 1, 1, handle + 100000, 0, 1, "SimStorageProcess:CheckDdbOperation 'Buffer=NULL'",
         "SimStorageProcess:CheckDdbOperation 'Buffer=NULL'"},
        {"no buffer", 1, 1, 0, 0, 1, "SimStorageProcess:CheckDdbOperation 'Buffer=NULL'",
         "SimStorageProcess:CheckDdbOperation 'Buffer=NULL'"},
        {"block 0", 0, 1, handle, 0, 1, "SimStorageProcess:CheckDdbOperation 'bad position'",
         "SimStorageProcess:CheckDdbOperation 'bad position'"},
        {"beyond the medium", 1024, 1, handle, 0, 1, "SimStorageProcess:CheckDdbOperation 'bad position'",
         "SimStorageProcess:CheckDdbOperation 'bad position'"},
        {"the last block", 1020, 4, handle, 0, 1, "SimStorageProcess:CheckDdbOperation 'bad size'",
         "SimStorageProcess:CheckDdbOperation 'bad size'"},
        {"no blocks", 1, 0, handle, 0, 1, "SimStorageProcess:CheckDdbOperation 'bad size'",
         "SimStorageProcess:CheckDdbOperation 'bad size'"},
        {"beyond the buffer", 1, 5, handle, 0, 1, "SimStorageProcess:CheckDdbOperation 'bad size'",
         "SimStorageProcess:CheckDdbOperation 'bad size'"},
        {"wrapping count", 2, 0xFFFFFFFFu, handle, 0, 1, "SimStorageProcess:CheckDdbOperation 'bad size'",
         "SimStorageProcess:CheckDdbOperation 'bad size'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One recorder per case, so the list compared at the end holds just the read panic
        // followed by the write panic.
        PanicRecorder panics;
        std::vector<uint32_t> read =
            Transfer(ReStoStorageMessage::READ_REQUEST, c.start, c.count, c.handle, c.unit, c.operations);
        // Without a reply the vector is empty, so the size must be settled before it is indexed.
        ASSERT_EQ(12u, read.size());
        EXPECT_EQ(30215u, read[0]);
        EXPECT_EQ(ReStoStorageMessage::STATUS_REFUSED, read[1]);
        EXPECT_EQ(std::vector<uint8_t>(512 * 4, 0x5A), bytes) << "nothing was read into the buffer";
        std::vector<uint32_t> write =
            Transfer(ReStoStorageMessage::WRITE_REQUEST, c.start, c.count, c.handle, c.unit, c.operations);
        ASSERT_EQ(12u, write.size());
        EXPECT_EQ(30217u, write[0]);
        EXPECT_EQ(ReStoStorageMessage::STATUS_REFUSED, write[1]);
        EXPECT_EQ((std::vector<std::string>{c.readPanic, c.writePanic}), panics.Texts());
    }
    ReStoBufferHandles::Instance().Release(handle);
    EXPECT_EQ(Blocks({0x11, 0x11, 0x11, 0x11}), ReadBlocks(1, 4)) << "nothing was written to the medium";
    EXPECT_EQ(Blocks({0x22, 0x22, 0x22}), ReadBlocks(1020, 3));
}

TEST_F(SimStorageProcessTest, UnknownAndShortMessagesAreDroppedAfterTheirPanic)
{
    // Three bad messages: an unknown number, a read request of only two words, and an examine
    // request of the right size for unit 3.
    PanicRecorder panics;
    ReStoStorageMessage::New(ReStoStorageMessage::TRANSFER_SIZE, {30300})->Send(storage->GetPid());
    ReStoStorageMessage::New(8, {ReStoStorageMessage::READ_REQUEST, 0})->Send(storage->GetPid());
    ReStoStorageMessage::New(ReStoStorageMessage::EXAMINE_REQUEST_SIZE, {ReStoStorageMessage::EXAMINE_REQUEST, 3})
        ->Send(storage->GetPid());
    // Only the examine request is answered, and with a failure.
    SigPlain* reply = ReceiveStorageMessage(WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, reply);
    // The first reply to arrive belongs to the last message, so the two before it were not
    // answered. Even a refusal carries the block count.
    EXPECT_EQ((std::vector<uint32_t>{30219, ReStoStorageMessage::STATUS_REFUSED, 0, 1024}), Words(*reply, 4));
    reply->free();
    EXPECT_EQ((std::vector<std::string>{"SimStorageProcess: Unknown SigNumber", "SimStorageProcess:ReadRequest",
                                        "SimStorageProcess:ExamineRequest: unit not zero"}),
              panics.Texts());
}

TEST_F(SimStorageProcessTest, AfterTheStopEveryRequestIsDeletedUnanswered)
{
    // After the stop no reply shows that a request was handled, so the trace lines have to.
    AsyncTraceLines lines({"ReStoSimStorage"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    std::vector<uint8_t> bytes(512, 0x77);
    // The handle and the block range are valid, so only the stop can keep this read from being
    // carried out.
    const uint32_t handle = ReStoBufferHandles::Instance().Register(bytes.data(), 512);
    (new SigSimStorageProcessStop)->Send(storage->GetPid());
    ReStoStorageMessage::New(ReStoStorageMessage::TRANSFER_SIZE, {ReStoStorageMessage::READ_REQUEST, 0, 0, 1, 1, 1, 0,
                                                                  handle})
        ->Send(storage->GetPid());
    ReStoStorageMessage::New(ReStoStorageMessage::EXAMINE_REQUEST_SIZE, {ReStoStorageMessage::EXAMINE_REQUEST, 0})
        ->Send(storage->GetPid());
    // Waits for the line of the last message sent; the lines of the earlier ones are then there as
    // well.
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<std::string> seen = lines.Lines();
        return std::find(seen.begin(), seen.end(), "ReStoSimStorage SigPlain 30218(Stop=1)") != seen.end();
    }));
    std::vector<std::string> seen = lines.Lines();
    EXPECT_EQ((std::vector<std::string>{"ReStoSimStorage SigSimStorageProcessStop",
                                        "ReStoSimStorage SigPlain 30214(Stop=1)",
                                        "ReStoSimStorage SigPlain 30218(Stop=1)"}),
              seen);
    EXPECT_EQ(nullptr, ReceiveStorageMessage(0));
    // The read request did not reach the buffer either.
    EXPECT_EQ(std::vector<uint8_t>(512, 0x77), bytes);
    ReStoBufferHandles::Instance().Release(handle);
}

TEST_F(SimStorageProcessTest, ARefusedRequestComesBackToItsRequesterWhoReportsItWithItsOwnPanic)
{
    // An access that believes in a larger medium sends a transfer beyond this one.
    RingBufferAccess access(storage->GetPid(), 1, 2047);
    // 10240 bytes are 20 blocks. From block 1010 they would run to 1029, past the medium's 1024,
    // while the start itself is valid; hence the panic about the size and not the position.
    auto collection = std::make_unique<DataCollection>(10240);
    collection->InitializeForWrite(0);
    std::vector<uint8_t> record(10000, 0x6B);
    ASSERT_TRUE(collection->CopyToCollection(record.data(), 10000, 1));
    collection->InitBeforeReadFromRingBuffer(0, 10240, 1);
    // Taken after the last preparation of the collection, as the state a refused read has to leave
    // unchanged.
    const std::vector<uint8_t> before(collection->GetBuffer(), collection->GetBuffer() + 10240);
    collection->SetReadDataRequest(0, 0, 0);
    collection->SetStartBlock(1010);
    PanicRecorder panics;
    // The access works with the raw pointer while the request is under way. GetRequestReply hands
    // the same object back, and the unique_ptr takes ownership again.
    DataCollection* sent = collection.release();
    access.SetRequest(sent);
    SigPlain* reply = ReceiveStorageMessage(WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, reply);
    collection.reset(static_cast<DataCollection*>(access.GetRequestReply(*reply)));
    reply->free();
    ASSERT_EQ(sent, collection.get());
    // The storage panics first, when it refuses; the requester follows when it evaluates the
    // status in the reply.
    EXPECT_EQ((std::vector<std::string>{"SimStorageProcess:CheckDdbOperation 'bad size'",
                                        "RingBufferAccess::GetRequestReply: Status for read reply"}),
              panics.Texts());
    // The collection must have its buffer again after the failure, before the bytes can be
    // compared.
    ASSERT_NE(nullptr, collection->GetBuffer());
    EXPECT_EQ(before, std::vector<uint8_t>(collection->GetBuffer(), collection->GetBuffer() + 10240));
}
