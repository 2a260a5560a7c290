/*
 * Tests how RingBufferManager turns an area, a segment and a position into a start block, and how
 * it passes requests on to its RingBufferAccess. The layout comes from PcStructuring: 12 FAT
 * blocks from block 1, then 12 segments of 4 collections of 20 blocks each. A position outside the
 * layout yields block 0 and a panic, and the access in turn refuses a request with block 0.
 */
#include "AsyncTraceLines.h"
#include "DataCollection.h"
#include "FatSegment.h"
#include "PanicRecorder.h"
#include "ResultStorageTestSupport.h"
#include "RingBufferAccess.h"
#include "RingBufferManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(RingBufferManagerTest, StartBlocksOfFatsAndDataCollectionsFollowTheLayout)
{
    // Must exist before the manager, whose constructor already traces the layout.
    AsyncTraceLines lines({"ReStoRingBufferManager"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    RingBufferManager manager(OSUtil::GetCurrentPid(), PcStructuring(), "RAM");
    EXPECT_EQ("ReStoRingBufferManager: Constructor\n\tDataCollectionSize\t10240\n\tFirstFATBlock\t1\n\tLastFATBlock\t12"
              "\n\tNumberOfBlocksPerFat\t1\n\tFirstDATABlock\t13\n\tLastDATABlock\t972\n\tNumberOfSegments\t12"
              "\n\tNumberOfDataEntries\t4",
              lines.Take().at(0));
    EXPECT_EQ(10240, manager.GetDataCollectionSize());
    EXPECT_EQ(12, manager.GetNumberOfSegments());
    EXPECT_EQ(4, manager.GetDataCollectionsPerSegment());

    // A FAT starts at 1 + segment, and its entry of -1 is not used. A collection starts at 13 +
    // segment * 80 + entry * 20: segment 3, entry 2 gives 13 + 240 + 40 = 293. The last one, at
    // 953, ends on block 972.
    const struct
    {
        int32_t area;
        int16_t segment;
        int16_t entry;
        int32_t block;
    } cases[] = {
        {ReStoRecordBase::AREA_FAT, 0, -1, 1},   {ReStoRecordBase::AREA_FAT, 3, -1, 4},
        {ReStoRecordBase::AREA_FAT, 11, -1, 12}, {ReStoRecordBase::AREA_DATA, 0, 0, 13},
        {ReStoRecordBase::AREA_DATA, 3, 2, 293}, {ReStoRecordBase::AREA_DATA, 11, 3, 953},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.block, manager.CalculateRingBufferBlock(c.area, c.segment, c.entry))
            << c.area << " " << c.segment << " " << c.entry;
    EXPECT_EQ("ReStoRingBufferManager:SetRingBufferRequest FAT(FatNumber=0)", lines.Take().at(0));

    std::string name;
    float size = 0;
    manager.GetMediumInfo(name, size);
    EXPECT_EQ("RAM", name);
    // The size is in MiB: 2048 blocks of 512 bytes make one, so 1022 blocks are about 0.499.
    EXPECT_FLOAT_EQ(1022.0f / 2048.0f, size);
}

TEST(RingBufferManagerTest, SegmentsAndPositionsOutsideTheLayoutArePanics)
{
    RingBufferManager manager(OSUtil::GetCurrentPid(), PcStructuring(), "RAM");
    // Valid are segments 0 to 11 and, for data, positions 0 to 3; each case is just outside a
    // limit or names an unknown area.
    const struct
    {
        int32_t area;
        int16_t segment;
        int16_t entry;
        const char* text;
    } cases[] = {
        {ReStoRecordBase::AREA_FAT, -1, -1, "RingBufferManager::CalculateRingBufferBlock: Segment Number"},
        {ReStoRecordBase::AREA_DATA, 12, 0, "RingBufferManager::CalculateRingBufferBlock: Segment Number"},
        {ReStoRecordBase::AREA_DATA, 0, 4, "RingBufferManager::CalculateRingBufferBlock: Fat position Number"},
        {ReStoRecordBase::AREA_DATA, 0, -1, "RingBufferManager::CalculateRingBufferBlock: Fat position Number"},
        {7, 0, 0, "RingBufferManager::CalculateRingBufferBlock"},
    };
    for (const auto& c : cases)
    {
        PanicRecorder panics;
        EXPECT_EQ(0, manager.CalculateRingBufferBlock(c.area, c.segment, c.entry));
        EXPECT_EQ(std::vector<std::string>{c.text}, panics.Texts());
    }

    // A request without a start block is not sent.
    PanicRecorder panics;
    DataCollection collection(10240);
    collection.InitializeForWrite(1);
    // Segment 12 is one past the last, so the block comes out as 0. That gives two panics in
    // order: the first from the calculation, the second from the access refusing the record.
    collection.SetWriteDataRequest(12, 0);
    manager.SetRingBufferRequest(&collection);
    EXPECT_EQ((std::vector<std::string>{"RingBufferManager::CalculateRingBufferBlock: Segment Number",
                                        "RingBufferAccess::SetRequest"}),
              panics.Texts());
    EXPECT_EQ(0u, manager.GetAccess().GetQueueLength());
    EXPECT_EQ(nullptr, ReceiveStorageMessage(0));
}

// The constructor reports a null structuring and still completes, with exactly one panic.
TEST(RingBufferManagerTest, NoStructuringIsAPanic)
{
    PanicRecorder panics;
    RingBufferManager manager(0, nullptr, "RAM");
    EXPECT_EQ(std::vector<std::string>{"RingBufferManager::RingBufferManager"}, panics.Texts());
}
