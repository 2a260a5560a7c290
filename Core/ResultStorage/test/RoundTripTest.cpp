#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "DataCollection.h"
#include "FatSegment.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "ResultStorageTestSupport.h"
#include "RingBufferAccess.h"
#include "RingBufferManager.h"
#include "SigSimStorageProcessStop.h"
#include "SimStorageProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t SOURCE_A = 0x10001;
constexpr uint32_t SOURCE_B = 0x10002;

// A collection of the source with records of the lengths, numbered from first on, each record's bytes
// telling its number.
std::unique_ptr<DataCollection> Filled(uint32_t source, uint32_t first, const std::vector<uint16_t>& lengths)
{
    auto collection = std::make_unique<DataCollection>(10240);
    collection->InitializeForWrite(source);
    uint32_t number = first;
    for (uint16_t length : lengths)
    {
        std::vector<uint8_t> record(length, static_cast<uint8_t>(number * 7 + source));
        EXPECT_TRUE(collection->CopyToCollection(record.data(), length, number++));
    }
    return collection;
}

std::vector<uint8_t> Bytes(const uint8_t* buffer, uint32_t length)
{
    return std::vector<uint8_t>(buffer, buffer + length);
}

// The result data process's side: requests go out through the manager, and each reply of the storage
// process gives back the request it finishes, which the caller owns again.
class Requester
{
public:
    explicit Requester(RingBufferManager& manager) : manager(manager) {}

    template <class Record>
    std::unique_ptr<Record> Transfer(std::unique_ptr<Record> record)
    {
        manager.SetRingBufferRequest(record.release());
        SigPlain* reply = ReceiveStorageMessage(WAIT_UNTIL_BOUND_MS);
        if (reply == nullptr)
        {
            ADD_FAILURE() << "no reply of the storage process";
            return nullptr;
        }
        std::unique_ptr<Record> finished(static_cast<Record*>(manager.GetRequestReply(*reply)));
        reply->free();
        return finished;
    }

private:
    RingBufferManager& manager;
};
}  // namespace

// A process plays the result data process: it starts a real "SimStorage" outside the phased start,
// lays the ring buffer out from the examined medium, writes data collections of two sources and the
// segment's FAT, and reads them back.
TEST(RoundTripTest, CollectionsAndFatSegmentsComeBackFromTheSimulatedStorageByteEqual)
{
    FunctionProcess process("ResultDataRoundTrip", [] {
        auto* init = new InitSignal(OSUtil::GetCurrentBlock(), 1);
        AppProcess::SetInitSignal(init);
        // The storage process takes no part in the phases: the registration is off while it is made.
        AppProcess::SetInitSignal(nullptr);
        auto storage = std::make_unique<SimStorageProcess>(CoreConfiguration::DEFAULT_RESULT_STORAGE_SIZE);
        AppProcess::SetInitSignal(init);
        storage->Start();
        EXPECT_EQ(-1, init->getPid("SimStorage", true));
        AppProcess::SetInitSignal(nullptr);
        init->free();

        const uint32_t blocks = RingBufferAccess::ExamineMedium(storage->GetPid());
        ASSERT_EQ(1024u, blocks);
        RingBufferStructuringFinder finder;
        std::unique_ptr<RingBufferStructuring> structuring = finder.FindBestPossibleRingBufferStructuring(
            1, blocks - 1, 20, 100, 10, 12, 48, 1024, {4, 8, 10, 16, 32, 50, 64});
        ASSERT_NE(nullptr, structuring);
        {
            RingBufferManager manager(storage->GetPid(), std::move(structuring), "RAM");
            Requester requester(manager);

            // Two sources interleaved in segment 11, the last one: A at positions 0 and 2, B at 1 and 3;
            // the last collection fills all 20 blocks up to the end of the data area.
            std::vector<std::unique_ptr<DataCollection>> written;
            written.push_back(Filled(SOURCE_A, 1, {6, 100, 509}));
            written.push_back(Filled(SOURCE_B, 1, {4000, 4000}));
            written.push_back(Filled(SOURCE_A, 4, {10, 20}));
            written.push_back(Filled(SOURCE_B, 3, {10230}));
            FatSegment fat(4);
            int16_t lastOfA = 0;
            int16_t lastOfB = 0;
            for (int16_t position = 0; position < 4; ++position)
            {
                const DataCollection& collection = *written[position];
                int16_t& last = collection.GetSourceId() == SOURCE_A ? lastOfA : lastOfB;
                if (position < 2)
                    ASSERT_TRUE(fat.FirstNewEntry(collection.GetFirstConsecNumber(), collection.GetUsedLength(), last));
                else
                    ASSERT_TRUE(fat.NextNewEntry(collection.GetFirstConsecNumber(), collection.GetUsedLength(), last));
            }
            std::vector<std::vector<uint8_t>> stored;
            for (int16_t position = 0; position < 4; ++position)
            {
                stored.push_back(Bytes(written[position]->GetBuffer(), written[position]->GetUsedLength()));
                written[position]->SetWriteDataRequest(11, position);
                written[position] = requester.Transfer(std::move(written[position]));
                ASSERT_NE(nullptr, written[position]);
                EXPECT_EQ(ReStoRecordBase::WRITE_DONE, written[position]->GetAccess());
                EXPECT_NE(nullptr, written[position]->GetBuffer());
            }
            auto fatWritten = std::make_unique<FatSegment>(4);
            fat.CreateAClone(*fatWritten);
            const std::vector<uint8_t> fatBytes = Bytes(fatWritten->GetBuffer(), 4 * FatSegment::ENTRY_SIZE);
            fatWritten->SetWriteFatRequest(11);
            fatWritten = requester.Transfer(std::move(fatWritten));
            ASSERT_NE(nullptr, fatWritten);

            auto fatRead = std::make_unique<FatSegment>(4);
            fatRead->MarkAllEntriesUsed();
            fatRead->SetReadFatRequest(11);
            fatRead = requester.Transfer(std::move(fatRead));
            ASSERT_NE(nullptr, fatRead);
            EXPECT_EQ(ReStoRecordBase::READ_DONE, fatRead->GetAccess());
            EXPECT_EQ(fatBytes, Bytes(fatRead->GetBuffer(), 4 * FatSegment::ENTRY_SIZE));

            // Each source's chain leads to its collections, which come back as they were written.
            for (uint32_t source : {SOURCE_A, SOURCE_B})
            {
                int16_t position = source == SOURCE_A ? 0 : 1;
                uint32_t first = 0;
                uint32_t used = 0;
                fatRead->GetEntry(first, used, position);
                do
                {
                    auto read = std::make_unique<DataCollection>(10240);
                    read->InitBeforeReadFromRingBuffer(source, used, 3);
                    read->SetReadDataRequest(11, position, 1);
                    read = requester.Transfer(std::move(read));
                    ASSERT_NE(nullptr, read);
                    EXPECT_EQ(stored[position], Bytes(read->GetBuffer(), used)) << position;
                    EXPECT_EQ(3, read->GetCuId());
                    read->InitializeForRead(first);
                    written[position]->InitializeForRead(0);
                    std::vector<uint8_t> back(10240);
                    std::vector<uint8_t> original(10240);
                    uint32_t backLength = 0;
                    uint32_t originalLength = 0;
                    while (written[position]->CopyFromCollection(original.data(), 10240, originalLength))
                    {
                        ASSERT_TRUE(read->CopyFromCollection(back.data(), 10240, backLength));
                        EXPECT_EQ(Bytes(original.data(), originalLength), Bytes(back.data(), backLength));
                    }
                    EXPECT_FALSE(read->CopyFromCollection(back.data(), 10240, backLength));
                } while (fatRead->GetNextEntry(first, used, position));
            }
            EXPECT_EQ(1u, manager.GetAccess().GetLargestQueueLength());
        }

        (new SigSimStorageProcessStop)->Send(storage->GetPid());
        EXPECT_TRUE(OSUtil::KillProcess(storage->GetPid(), OSUtil::WAIT_INFINITE));
    });
    ASSERT_TRUE(WaitUntil([&] { return process.Finished(); }, "the round trip"));
}
