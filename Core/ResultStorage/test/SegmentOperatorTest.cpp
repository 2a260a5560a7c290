// The segment operator over a medium in memory: the order in which segments are written and reused,
// the requests it sends, the consecutive numbers it keeps per source, and its readers: positioned by
// number, by run or by the special positions, reading across segments, fetching FATs back once,
// dropping stale reads and told once per loss when a reuse drops what they had not read.
#include "SegmentOperatorTestSupport.h"

#include "ListSignal.h"
#include "PanicRecorder.h"
#include "SegmentCuOperator.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32_t RAWD = 501;
constexpr int32_t UV = 502;
constexpr int32_t CONTROLLER = 7;
constexpr int32_t CU = 40;
constexpr int32_t OTHER_CU = 41;

std::vector<std::string> ConsecList(const SegmentOperator& segments)
{
    ListSignal list;
    segments.ListConsecNumbers(list);
    std::vector<std::string> lines;
    for (uint32_t index = 0; index < list.lineCount(); ++index)
        lines.push_back(list.line(index));
    return lines;
}

bool IsFatRead(const ReStoRecordBase& request)
{
    return request.GetArea() == ReStoRecordBase::AREA_FAT && request.GetAccess() == ReStoRecordBase::READ_REQUESTED;
}

bool IsDataRead(const ReStoRecordBase& request)
{
    return request.GetArea() == ReStoRecordBase::AREA_DATA && request.GetAccess() == ReStoRecordBase::READ_REQUESTED;
}

class SegmentOperatorTest : public testing::Test
{
protected:
    SegmentOperatorTest()
    {
        bench.segments.AddNewSource("RAWD", RAWD);
        bench.segments.AddNewSource("UV", UV);
    }
    // Segment 0: RAWD 1-4; 1: UV 1-4; 2: RAWD 5-8; 3 (current): RAWD 9. Every FAT but the current one
    // has been written and is no longer in memory.
    void FillThreeSegments()
    {
        bench.WriteEach(RAWD, 1, 4);
        bench.WriteEach(UV, 1, 4);
        bench.WriteEach(RAWD, 5, 9);
        (void)bench.Serve();
    }

    SegmentOperatorBench bench;
};

TEST_F(SegmentOperatorTest, SegmentsAreWrittenInOrderAndAFullOneReusesTheOldestAfterItsFatWrite)
{
    std::vector<int16_t> reused;
    for (uint32_t number = 1; number <= 21; ++number)
        reused.push_back(bench.Write(RAWD, number, number));
    const std::vector<int16_t> expected = {-1, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1, 4, -1, -1, -1, 0};
    EXPECT_EQ(expected, reused);
    const std::vector<std::string> sent = bench.Serve();
    std::vector<std::string> wanted;
    for (int segment = 0; segment < 5; ++segment)
    {
        if (segment > 0)
            wanted.push_back("W F " + std::to_string(segment - 1));
        for (int position = 0; position < 4; ++position)
            wanted.push_back("W D " + std::to_string(segment) + "/" + std::to_string(position));
    }
    wanted.push_back("W F 4");
    wanted.push_back("W D 0/0");
    EXPECT_EQ(wanted, sent);
    EXPECT_EQ(0, bench.segments.GetCurrentSegment());
    uint32_t newest = 0;
    uint32_t oldest = 0;
    ASSERT_TRUE(bench.segments.GetConsecRange(RAWD, newest, oldest));
    EXPECT_EQ(5u, oldest);
    EXPECT_EQ(21u, newest);
}

TEST_F(SegmentOperatorTest, ASourceWhoseDataAllLayInTheReusedSegmentLeavesTheConsecutiveNumbers)
{
    (void)bench.Write(UV, 1, 3);
    bench.WriteEach(RAWD, 1, 19);
    EXPECT_EQ((std::vector<std::string>{"DABUF:CONUM", "DABUF:CONUM RAWD,1,19", "DABUF:CONUM UV,1,3"}),
              ConsecList(bench.segments));
    EXPECT_EQ(0, bench.Write(RAWD, 20, 20));
    EXPECT_EQ((std::vector<std::string>{"DABUF:CONUM", "DABUF:CONUM RAWD,4,20"}), ConsecList(bench.segments));
    uint32_t newest = 9;
    uint32_t oldest = 9;
    EXPECT_FALSE(bench.segments.GetConsecRange(UV, newest, oldest));
    EXPECT_EQ(0u, newest);
    EXPECT_EQ(0u, oldest);
}

TEST_F(SegmentOperatorTest, AReaderReadsOnlyNewDataUntilPositionedThenEverythingAcrossSegmentsOldestFirst)
{
    FillThreeSegments();
    bench.Open(CONTROLLER, CU, RAWD);
    EXPECT_TRUE(bench.Serve().empty());
    EXPECT_TRUE(bench.delivered[CU].empty());

    ASSERT_TRUE(bench.segments.SetReadPosition(CU, 0));
    const std::vector<std::string> sent = bench.Serve();
    EXPECT_EQ(Numbers(1, 9), bench.delivered[CU]);
    // The segment without data of the source is skipped; the current one's FAT is in memory.
    EXPECT_EQ((std::vector<std::string>{"R F 0", "R D 0/0", "R D 0/1", "R D 0/2", "R D 0/3", "R F 2", "R D 2/0",
                                        "R D 2/1", "R D 2/2", "R D 2/3", "R D 3/0"}),
              sent);
    // At the end of the current segment it waits for the next data.
    bench.WriteEach(RAWD, 10, 11);
    EXPECT_EQ((std::vector<std::string>{"W D 3/1", "W D 3/2", "R D 3/1", "R D 3/2"}), bench.Serve());
    EXPECT_EQ(Numbers(1, 11), bench.delivered[CU]);
}

TEST_F(SegmentOperatorTest, AReadPositionIsANumberOrASpecialValueAndOneNotStoredChangesNothing)
{
    struct Case
    {
        uint32_t position;
        bool set;
        std::vector<uint32_t> delivered;
    };
    const Case cases[] = {
        {0, true, Numbers(1, 10)},
        {SegmentOperator::READ_OLDEST, true, Numbers(1, 10)},
        {SegmentOperator::READ_NEWEST, true, Numbers(9, 10)},
        {SegmentOperator::READ_FROM_NOW, true, {10}},
        // Inside a collection of two records: the collection is delivered from that number on.
        {6, true, Numbers(6, 10)},
        {5, true, Numbers(5, 10)},
        {12, false, {10}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.position);
        SegmentOperatorBench fresh;
        fresh.segments.AddNewSource("RAWD", RAWD);
        (void)fresh.Write(RAWD, 1, 2);
        (void)fresh.Write(RAWD, 3, 4);
        (void)fresh.Write(RAWD, 5, 6);
        (void)fresh.Write(RAWD, 7, 8);
        (void)fresh.Write(RAWD, 9, 9);
        (void)fresh.Serve();
        fresh.Open(CONTROLLER, CU, RAWD);
        EXPECT_EQ(each.set, fresh.segments.SetReadPosition(CU, each.position));
        (void)fresh.Serve();
        fresh.WriteEach(RAWD, 10, 10);
        (void)fresh.Serve();
        EXPECT_EQ(each.delivered, fresh.delivered[CU]);
    }
}

TEST_F(SegmentOperatorTest, ASourceWithoutDataOrANumberOlderThanTheOldestLeavesTheReaderWhereItWas)
{
    bench.Open(CONTROLLER, CU, RAWD);
    EXPECT_FALSE(bench.segments.SetReadPosition(CU, 0));
    EXPECT_FALSE(bench.segments.SetReadPosition(CU, SegmentOperator::READ_NEWEST));
    bench.WriteEachServed(RAWD, 1, 21);
    EXPECT_EQ(Numbers(1, 21), bench.delivered[CU]);
    EXPECT_FALSE(bench.segments.SetReadPosition(CU, 2));
    bench.WriteEach(RAWD, 22, 22);
    (void)bench.Serve();
    EXPECT_EQ(Numbers(1, 22), bench.delivered[CU]);
}

TEST_F(SegmentOperatorTest, AReadPositionByRunStartsAtTheRunsFirstRecordAndCompletesTheId)
{
    (void)bench.Write(RAWD, 1, 2);
    bench.segments.StartBrackets(ResultDataId(0, 3, 1));
    (void)bench.Write(RAWD, 3, 4, ResultDataId(0, 3, 1));
    (void)bench.Write(RAWD, 5, 6);
    (void)bench.Serve();
    bench.Open(CONTROLLER, CU, RAWD);
    ResultDataId wanted(0, 0, 1);
    uint32_t number = 0;
    ASSERT_TRUE(bench.segments.SetReadPosition(CU, wanted, number));
    EXPECT_EQ(3u, number);
    EXPECT_EQ(3u, wanted.AnaID);
    (void)bench.Serve();
    EXPECT_EQ(Numbers(3, 6), bench.delivered[CU]);
    ResultDataId unknown(0, 0, 2);
    EXPECT_FALSE(bench.segments.SetReadPosition(CU, unknown, number));
}

TEST_F(SegmentOperatorTest, TwoReadersThatNeedOneOldSegmentCauseOneFatRead)
{
    FillThreeSegments();
    bench.Open(CONTROLLER, CU, RAWD);
    bench.Open(CONTROLLER + 1, OTHER_CU, RAWD);
    bench.hold = IsFatRead;
    ASSERT_TRUE(bench.segments.SetReadPosition(CU, 1));
    ASSERT_TRUE(bench.segments.SetReadPosition(OTHER_CU, 3));
    EXPECT_EQ((std::vector<std::string>{"R F 0"}), bench.Serve());
    bench.hold = nullptr;
    (void)bench.Release();
    EXPECT_EQ(Numbers(1, 9), bench.delivered[CU]);
    EXPECT_EQ(Numbers(3, 9), bench.delivered[OTHER_CU]);
}

TEST_F(SegmentOperatorTest, AStaleReadIsDiscardedAndReadAgainFromTheNewPosition)
{
    FillThreeSegments();
    bench.Open(CONTROLLER, CU, RAWD);
    bench.hold = IsDataRead;
    ASSERT_TRUE(bench.segments.SetReadPosition(CU, 0));
    EXPECT_EQ((std::vector<std::string>{"R F 0", "R D 0/0"}), bench.Serve());
    ASSERT_TRUE(bench.segments.SetReadPosition(CU, 6));
    bench.hold = nullptr;
    // The read of segment 0 comes back after the move to segment 2, whose FAT is read first.
    const std::vector<std::string> sent = bench.Release();
    EXPECT_EQ(Numbers(6, 9), bench.delivered[CU]);
    ASSERT_LE(2u, sent.size());
    EXPECT_EQ("R F 2", sent[0]);
    EXPECT_EQ("R D 2/1", sent[1]);
}

TEST_F(SegmentOperatorTest, AFatThatComesBackForAReusedSegmentGoesBackToThePool)
{
    LostDataEvents events;
    FillThreeSegments();
    bench.Open(CONTROLLER, CU, RAWD);
    bench.hold = IsFatRead;
    ASSERT_TRUE(bench.segments.SetReadPosition(CU, 1));
    EXPECT_EQ((std::vector<std::string>{"R F 0"}), bench.Serve());
    const size_t poolBefore = bench.segments.FreeFatSegments();
    // Segments 3 and 4 fill up; segment 0 is reused while its FAT is still being read.
    bench.WriteEach(RAWD, 10, 17);
    EXPECT_EQ(0, bench.segments.GetCurrentSegment());
    // The reader waited in segment 0 for its FAT: its unread data there is lost, reported once.
    EXPECT_EQ((std::vector<std::string>{"V11025:501@7", "V625:501@7"}), LostDataEvents::Events());
    bench.hold = nullptr;
    (void)bench.Release();
    EXPECT_EQ(poolBefore + 1, bench.segments.FreeFatSegments() + 0u) << "pool before " << poolBefore;
    EXPECT_EQ(Numbers(5, 17), bench.delivered[CU]);
}

TEST_F(SegmentOperatorTest, LostDataIsReportedOncePerLossUntilTheReaderHasReadAgain)
{
    LostDataEvents events;
    bench.segments.OpenSourceForReadAccess(CONTROLLER, CU, RAWD);
    // The reader is positioned at the oldest data but never asks for it.
    bench.WriteEach(RAWD, 1, 20);
    (void)bench.Serve();
    ASSERT_TRUE(bench.segments.SetReadPosition(CU, 0));
    (void)bench.Serve();
    bench.WriteEach(RAWD, 21, 21);
    EXPECT_EQ((std::vector<std::string>{"V11025:501@7", "V625:501@7"}), LostDataEvents::Events());
    // A second loss before the reader has read: no more events.
    bench.WriteEach(RAWD, 22, 25);
    EXPECT_EQ(2u, LostDataEvents::Events().size());
    // After a read the next loss is reported again: the reader reads one collection, and the rest of its
    // segment goes with the next reuse.
    bench.draining = false;
    bench.segments.SetReadDataRequest(CU);
    (void)bench.Serve();
    EXPECT_EQ(std::vector<uint32_t>{9}, bench.delivered[CU]);
    bench.WriteEach(RAWD, 26, 29);
    EXPECT_EQ((std::vector<std::string>{"V11025:501@7", "V625:501@7", "V11025:501@7", "V625:501@7"}),
              LostDataEvents::Events());
}

TEST_F(SegmentOperatorTest, AReaderThatHasReadEverythingInTheReusedSegmentLosesNothing)
{
    LostDataEvents events;
    bench.Open(CONTROLLER, CU, RAWD);
    bench.WriteEachServed(RAWD, 1, 25);
    EXPECT_EQ(Numbers(1, 25), bench.delivered[CU]);
    EXPECT_TRUE(LostDataEvents::Events().empty());
}

TEST_F(SegmentOperatorTest, TheFullSegmentsFatIsClonedOnlyWhileAReaderStillReadsFromIt)
{
    // A reader with unread entries in the current segment keeps its FAT in memory through the switch.
    bench.WriteEach(RAWD, 1, 3);
    (void)bench.Serve();
    bench.segments.OpenSourceForReadAccess(CONTROLLER, CU, RAWD);
    ASSERT_TRUE(bench.segments.SetReadPosition(CU, 1));
    bench.WriteEach(RAWD, 4, 5);
    EXPECT_EQ((std::vector<std::string>{"W D 0/0", "W D 0/1", "W D 0/2", "W D 0/3", "W F 0", "W D 1/0"}).back(),
              bench.Serve().back());
    bench.segments.SetReadDataRequest(CU);
    const std::vector<std::string> sent = bench.Serve();
    EXPECT_EQ(Numbers(1, 5), bench.delivered[CU]);
    EXPECT_EQ(sent.end(), std::find(sent.begin(), sent.end(), "R F 0"));

    // Without a reader there the FAT itself goes to the storage, and a later reader reads it back.
    bench.Open(CONTROLLER + 1, OTHER_CU, RAWD);
    ASSERT_TRUE(bench.segments.SetReadPosition(OTHER_CU, 1));
    const std::vector<std::string> later = bench.Serve();
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(Numbers(1, 5), bench.delivered[OTHER_CU]);
}

TEST_F(SegmentOperatorTest, BrokenRulesOfTheCallersArePanicsAndAnUnknownSourcesCollectionIsNotStored)
{
    PanicRecorder panics;
    bench.segments.AddNewSource("RAWD", RAWD);
    bench.segments.OpenSourceForReadAccess(CONTROLLER, CU, 999);
    bench.segments.OpenSourceForReadAccess(CONTROLLER, CU, RAWD);
    bench.segments.OpenSourceForReadAccess(CONTROLLER, CU, RAWD);
    const size_t pool = bench.segments.FreeDataCollections();
    EXPECT_EQ(-1, bench.Write(999, 1, 1));
    EXPECT_EQ(pool + 1, bench.segments.FreeDataCollections());
    EXPECT_EQ(0, bench.segments.GetCurrentSegment());
    EXPECT_EQ((std::vector<std::string>{"SegmentOperator::AddNewSource source exit",
                                        "SegmentOperator::OpenSourceForReadAccess source does not exit",
                                        "SegmentOperator::OpenSourceForReadAccess cu does exit",
                                        "SegmentInfo::MakeEntry source does not exit"}),
              panics.Texts());
}

TEST(SegmentCuOperatorTest, TheReadRequestCountRunsFrom1To65535AndNeverReaches0)
{
    SegmentCuOperator reader(CONTROLLER, CU, "RAWD", RAWD, nullptr);
    uint16_t count = 0;
    for (uint32_t step = 1; step <= 65535; ++step)
    {
        count = reader.IncrementReadRequestDataCnt();
        ASSERT_EQ(step, count);
    }
    EXPECT_EQ(1, reader.IncrementReadRequestDataCnt());
}
}  // namespace
