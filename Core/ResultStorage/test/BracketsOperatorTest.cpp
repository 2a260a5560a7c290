// The brackets of the ring buffer: starts announce them, the first data collection of a run gives
// them their segment, a reused segment releases them from the oldest, the oldest is recycled when all
// are in use, a controller's lookup treats 0 as any value, and the two lists.
#include "BracketsOperator.h"

#include "ListSignal.h"
#include "OSUtilClock.h"
#include "PanicRecorder.h"
#include "ResultDataId.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// RAWD has the smaller id, and the test of the lists relies on that for the order of its lines.
constexpr int32_t RAWD = 11;
constexpr int32_t UV = 12;

// The default stamp is not 0, because an id entered with stamp 0 gets the current time and could
// not be compared with a fixed value.
ResultDataId Id(uint32_t batch, uint32_t analysis, uint32_t run, uint32_t stamp = 1000)
{
    ResultDataId id(batch, analysis, run);
    id.TimeStamp = stamp;
    return id;
}

std::vector<std::string> Lines(const ListSignal& list)
{
    std::vector<std::string> lines;
    for (uint32_t index = 0; index < list.lineCount(); ++index)
        lines.push_back(list.line(index));
    return lines;
}

// The fixture is built anew for each test, so each starts with both sources known and no bracket
// in use.
class BracketsOperatorTest : public testing::Test
{
protected:
    BracketsOperatorTest()
    {
        brackets.AddNewSource("RAWD", RAWD);
        brackets.AddNewSource("UV", UV);
    }
    // The text shows the newest bracket first: segment, analysis and run, then a pair of source id
    // and first consecutive number for each source. The batch is not part of it.
    std::string Test() const
    {
        std::string text;
        brackets.TestBracket(text);
        return text;
    }
    std::vector<std::string> Brackets() const
    {
        ListSignal list;
        brackets.ListBrackets(list);
        return Lines(list);
    }
    std::vector<std::string> Runs() const
    {
        ListSignal list;
        brackets.ListRuns(list);
        return Lines(list);
    }

    BracketsOperator brackets{100};
};

TEST_F(BracketsOperatorTest, AStartAnnouncesABracketThatTheFirstDataCollectionOfItsRunCompletes)
{
    // The overload with only an id announces a bracket; the one with segment, source and number
    // enters a data collection.
    brackets.SetBracketsInformation(Id(0, 7, 1));
    // Announced, without data: found, but in no list.
    const BracketsInformation* announced = brackets.FindBracketsInformation(Id(0, 7, 1, 0));
    ASSERT_NE(nullptr, announced);
    EXPECT_EQ(-1, announced->GetSegment());
    EXPECT_EQ((std::vector<std::string>{"DABUF:BRACKETS"}), Brackets());
    EXPECT_EQ("TestBracket: -1,7,1;", Test());

    // Its first data collection gives it the segment instead of taking another bracket; a second
    // source of the same run joins it.
    EXPECT_TRUE(brackets.SetBracketsInformation(3, RAWD, 40, Id(0, 7, 1, 2000)));
    EXPECT_TRUE(brackets.SetBracketsInformation(4, UV, 9, Id(0, 7, 1, 2000)));
    // The same address shows that the announced bracket was completed and not replaced. The stamps
    // 1000 and 2000 differ, so the stamp plays no part in finding it.
    EXPECT_EQ(announced, brackets.FindBracketsInformation(Id(0, 7, 1)));
    // Segment 3, analysis 7, run 1, then source 11 from number 40 and source 12 from number 9. UV
    // came with segment 4, but the bracket keeps the segment of its first collection.
    EXPECT_EQ("TestBracket: 3,7,1,11,40,12,9;", Test());
    // The bracket keeps the id of its start.
    EXPECT_EQ(1000u, announced->GetId().TimeStamp);
}

TEST_F(BracketsOperatorTest, OnlyAnIdWithABatchOrAnAnalysisMakesABracket)
{
    // A run alone is not enough: run 5 is refused and run 6 leaves no bracket. Batch 2 alone does
    // make one, shown below with analysis and run 0.
    EXPECT_FALSE(brackets.SetBracketsInformation(0, RAWD, 1, Id(0, 0, 5)));
    brackets.SetBracketsInformation(Id(0, 0, 6));
    EXPECT_EQ("TestBracket: ", Test());
    EXPECT_TRUE(brackets.SetBracketsInformation(0, RAWD, 1, Id(2, 0, 0)));
    EXPECT_EQ("TestBracket: 0,0,0,11,1;", Test());
}

TEST_F(BracketsOperatorTest, AnIdWithoutTimeStampTakesTheTimeItIsEntered)
{
    // The clock may move on during the test, so the stamp is only required to lie between the two
    // times, both included.
    const auto before = static_cast<uint32_t>(OSUtil::GetTime());
    brackets.SetBracketsInformation(Id(0, 1, 1, 0));
    EXPECT_TRUE(brackets.SetBracketsInformation(0, RAWD, 1, Id(0, 2, 1, 0)));
    const auto after = static_cast<uint32_t>(OSUtil::GetTime());
    // Covers both ways in, the announcement for analysis 1 and the data collection for analysis 2.
    for (const ResultDataId& id : {Id(0, 1, 1), Id(0, 2, 1)})
    {
        const uint32_t stamp = brackets.FindBracketsInformation(id)->GetId().TimeStamp;
        EXPECT_LE(before, stamp);
        EXPECT_GE(after, stamp);
    }
}

TEST_F(BracketsOperatorTest, TheListsShowTheBracketsNewestFirstAndTheirSourcesInAscendingId)
{
    // Batch and stamp are above 2147483647, so a list that printed them as signed numbers would
    // fail.
    ResultDataId first(4000000000u, 7, 1);
    first.BatchExtra = 21;
    first.AnaExtra = 22;
    first.RunExtra = 23;
    first.TimeStamp = 3000000000u;
    // UV is entered before RAWD, yet the lists must show RAWD first, as 11 is less than 12.
    EXPECT_TRUE(brackets.SetBracketsInformation(0, UV, 5, first));
    EXPECT_TRUE(brackets.SetBracketsInformation(0, RAWD, 6, first));
    EXPECT_TRUE(brackets.SetBracketsInformation(1, RAWD, 80, Id(0, 7, 2, 99)));
    // After the source name come batch, analysis, run, first number, stamp and the extras of
    // batch, analysis and run.
    EXPECT_EQ((std::vector<std::string>{
                  "DABUF:BRACKETS",
                  "DABUF:BRACKETS RAWD,0,7,2,80,99,0,0,0",
                  "DABUF:BRACKETS RAWD,4000000000,7,1,6,3000000000,21,22,23",
                  "DABUF:BRACKETS UV,4000000000,7,1,5,3000000000,21,22,23",
              }),
              Brackets());
    EXPECT_EQ((std::vector<std::string>{"DABUF:RUNS", "DABUF:RUNS RAWD,7,2,80", "DABUF:RUNS RAWD,7,1,6",
                                        "DABUF:RUNS UV,7,1,5"}),
              Runs());
    // A source that goes leaves every bracket.
    brackets.RemoveSource(UV);
    EXPECT_EQ((std::vector<std::string>{"DABUF:RUNS", "DABUF:RUNS RAWD,7,2,80", "DABUF:RUNS RAWD,7,1,6"}), Runs());
}

TEST_F(BracketsOperatorTest, WithAllBracketsInUseANewRunRecyclesTheOldest)
{
    // Takes all 100 brackets. Run r starts at number r * 10, so a number found tells which run it
    // came from: 10 means run 1.
    for (uint32_t run = 1; run <= 100; ++run)
        ASSERT_TRUE(brackets.SetBracketsInformation(0, RAWD, run * 10, Id(0, 1, run)));
    ResultDataId wanted = Id(0, 0, 1);
    uint32_t number = 0;
    ASSERT_TRUE(brackets.FindStartConsec(RAWD, wanted, number));
    EXPECT_EQ(10u, number);

    // The 101st run finds no free bracket, so run 1, the oldest, has to give up its own.
    EXPECT_TRUE(brackets.SetBracketsInformation(1, RAWD, 1010, Id(0, 1, 101)));
    // FindStartConsec writes the id it found into its argument, so the wanted id is set again
    // before the next search.
    wanted = Id(0, 0, 1);
    EXPECT_FALSE(brackets.FindStartConsec(RAWD, wanted, number));
    EXPECT_EQ(nullptr, brackets.FindBracketsInformation(Id(0, 1, 1)));
    const std::vector<std::string> runs = Runs();
    // The heading and 100 brackets make 101 lines, with run 101 first behind the heading and run 2
    // last.
    ASSERT_EQ(101u, runs.size());
    EXPECT_EQ("DABUF:RUNS RAWD,1,101,1010", runs[1]);
    EXPECT_EQ("DABUF:RUNS RAWD,1,2,20", runs.back());
}

TEST_F(BracketsOperatorTest, AReadPositionByIdFindsTheOldestBracketOfTheSourceWhereAZeroMatchesAnyValue)
{
    ResultDataId oldest = Id(3, 5, 1, 111);
    oldest.RunExtra = 77;
    EXPECT_TRUE(brackets.SetBracketsInformation(0, RAWD, 10, oldest));
    EXPECT_TRUE(brackets.SetBracketsInformation(0, RAWD, 20, Id(3, 5, 2, 222)));
    EXPECT_TRUE(brackets.SetBracketsInformation(0, UV, 25, Id(3, 5, 2, 222)));
    EXPECT_TRUE(brackets.SetBracketsInformation(1, UV, 30, Id(4, 6, 1, 333)));
    struct Case
    {
        int32_t source;
        ResultDataId wanted;
        bool found;
        uint32_t number;
        uint32_t stamp;
    };
    // UV with run 1 gives 30, because the older bracket with run 1 holds only RAWD. UV with
    // analysis 5 gives 25, since UV first appears in run 2. Batch 4 and analysis 5 both exist, but
    // in different brackets, so asking for both finds nothing. Source 13 is in no bracket.
    const Case cases[] = {
        {RAWD, Id(0, 0, 1, 0), true, 10, 111},
        {UV, Id(0, 0, 1, 0), true, 30, 333},
        {RAWD, Id(0, 5, 0, 0), true, 10, 111},
        {UV, Id(0, 5, 0, 0), true, 25, 222},
        {UV, Id(3, 0, 0, 0), true, 25, 222},
        {RAWD, Id(0, 0, 0, 0), true, 10, 111},
        {RAWD, Id(3, 5, 2, 0), true, 20, 222},
        {RAWD, Id(0, 6, 0, 0), false, 0, 0},
        {RAWD, Id(4, 5, 1, 0), false, 0, 0},
        {13, Id(0, 0, 0, 0), false, 0, 0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.source) + ": " + std::to_string(each.wanted.BatchID) + "," +
                     std::to_string(each.wanted.AnaID) + "," + std::to_string(each.wanted.RunID));
        // Works on a copy, as the case is const and the search fills in the id.
        ResultDataId id = each.wanted;
        uint32_t number = 0;
        EXPECT_EQ(each.found, brackets.FindStartConsec(each.source, id, number));
        // For the cases not found this expects number to keep its initial 0.
        EXPECT_EQ(each.number, number);
        if (each.found)
        {
            EXPECT_EQ(each.stamp, id.TimeStamp);
        }
    }
    // The answer carries the bracket's whole id.
    ResultDataId id = Id(0, 0, 1, 0);
    uint32_t number = 0;
    ASSERT_TRUE(brackets.FindStartConsec(RAWD, id, number));
    EXPECT_EQ(3u, id.BatchID);
    EXPECT_EQ(5u, id.AnaID);
    EXPECT_EQ(77u, id.RunExtra);
}

TEST_F(BracketsOperatorTest, AReusedSegmentReleasesBracketsFromTheOldestUntilOneOfAnotherSegment)
{
    // Oldest to newest: segments 2, 2, 3, 2.
    const int16_t segments[] = {2, 2, 3, 2};
    for (uint32_t run = 1; run <= 4; ++run)
        ASSERT_TRUE(brackets.SetBracketsInformation(segments[run - 1], RAWD, run, Id(0, 1, run)));
    // The oldest bracket is of segment 2, so a release of segment 4 stops at once and changes
    // nothing.
    brackets.DiscardBracketsOfSegment(4);
    EXPECT_EQ("TestBracket: 2,1,4,11,4;3,1,3,11,3;2,1,2,11,2;2,1,1,11,1;", Test());
    // Runs 1 and 2 go. Run 3 lies in segment 3 and ends the release, so run 4 stays although it is
    // of segment 2.
    brackets.DiscardBracketsOfSegment(2);
    EXPECT_EQ("TestBracket: 2,1,4,11,4;3,1,3,11,3;", Test());
    // An announced bracket at the back stops the release as well.
    brackets.DiscardBracketsOfSegment(3);
    // Run 3 has just gone, which leaves run 4 as the oldest with the announced run 5 behind it.
    // Releasing segment 2 then removes run 4 and stops at run 5, whose segment is -1.
    brackets.SetBracketsInformation(Id(0, 1, 5));
    brackets.DiscardBracketsOfSegment(2);
    EXPECT_EQ("TestBracket: -1,1,5;", Test());
    // Released brackets are free again: 99 more runs fit beside the announced one without recycling it.
    for (uint32_t run = 6; run <= 104; ++run)
        ASSERT_TRUE(brackets.SetBracketsInformation(7, RAWD, run, Id(0, 1, run)));
    // Run 5 is now the oldest, so it would have been the one recycled had a single bracket not
    // been given back.
    EXPECT_NE(nullptr, brackets.FindBracketsInformation(Id(0, 1, 5)));
}

TEST(BracketsOperatorPanicTest, BrokenRulesOfTheCallersArePanics)
{
    // Collects the panic texts, so the test can run on through several panics and compare them in
    // order at the end.
    PanicRecorder panics;
    {
        // A count of 8 gives the first expected text, while the 9 used below gives none.
        BracketsOperator few(8);
    }
    BracketsOperator brackets(9);
    brackets.AddNewSource("RAWD", RAWD);
    // A name once given stays.
    brackets.AddNewSource("OTHER", RAWD);
    // UV was not added to this operator, so its collection is refused with a panic.
    EXPECT_FALSE(brackets.SetBracketsInformation(0, UV, 1, Id(0, 1, 1)));
    EXPECT_TRUE(brackets.SetBracketsInformation(0, RAWD, 1, Id(0, 1, 1)));
    // The same source in the same run again is a panic but still returns true, and its number 2 is
    // dropped in favour of the 1 entered before.
    EXPECT_TRUE(brackets.SetBracketsInformation(1, RAWD, 2, Id(0, 1, 1)));
    EXPECT_EQ((std::vector<std::string>{"BracketsOperator::BracketsOperator", "BracketsOperator::SetBracketsInformation",
                                        "BracketsInformation::AddStartConsecNumber source already listed"}),
              panics.Texts());
    // The first number stays.
    ListSignal list;
    brackets.ListRuns(list);
    EXPECT_EQ((std::vector<std::string>{"DABUF:RUNS", "DABUF:RUNS RAWD,1,1,1"}), Lines(list));
}
}  // namespace
