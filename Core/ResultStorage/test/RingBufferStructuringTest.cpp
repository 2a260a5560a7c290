/*
 * Tests the search for a ring buffer layout. RingBufferStructuring takes one minimum of data
 * collections per segment and looks for a segment number that fits the medium;
 * RingBufferStructuringFinder tries several such minimums and keeps the layout that loses the
 * least memory to FATs, administration and unused blocks. The constructor checks the parameters,
 * and the calculation has to run before its results are read. Much of the search shows only in the
 * trace, so the tests compare trace lines as well as results.
 */
#include "AsyncTraceLines.h"
#include "PanicRecorder.h"
#include "RingBufferStructuring.h"
#include "RingBufferStructuringFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The set-up of the result data process on the PC: 1024 blocks of 512 bytes.
const std::set<int16_t> PC_CANDIDATES{4, 8, 10, 16, 32, 50, 64};

// The finder takes the FAT entry size 12, the admin size 48 and the maximum of 1024 collections in
// this order, while the constructor of RingBufferStructuring wants the collection limits before
// the two sizes. In both, the segment maximum comes before the minimum.
std::unique_ptr<RingBufferStructuring> FindOnThePc(const std::set<int16_t>& candidates = PC_CANDIDATES)
{
    RingBufferStructuringFinder finder;
    return finder.FindBestPossibleRingBufferStructuring(1, 1023, 20, 100, 10, 12, 48, 1024, candidates);
}

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}
}  // namespace

TEST(RingBufferStructuringTest, ThePcSetUpGivesTwelveSegmentsOfFourDataCollections)
{
    AsyncTraceLines lines({"ReStoRingBufferStructuring", "ReStoRingBufferStructuringFinder"},
                          TraceScope::ASYNC | TraceScope::LEVELS);
    std::unique_ptr<RingBufferStructuring> best = FindOnThePc();
    ASSERT_NE(best, nullptr);
    EXPECT_TRUE(best->IsValid());
    EXPECT_EQ(4, best->GetMinDataCollections());
    EXPECT_EQ(1023u, best->GetUsableBlocks());
    EXPECT_EQ(12, best->GetNumberOfSegments());
    EXPECT_EQ(4, best->GetDataCollectionsPerSegment());
    EXPECT_EQ(1, best->GetBlocksPerFat());
    EXPECT_EQ(1, best->GetFirstFatBlock());
    EXPECT_EQ(12, best->GetLastFatBlock());
    EXPECT_EQ(80, best->GetBlocksPerSegment());
    EXPECT_EQ(13, best->GetFirstDataBlock());
    EXPECT_EQ(972, best->GetLastDataBlock());
    // Blocks lost are the 12 FAT blocks and the 51 after block 972, so 63 of 1023 or 6.158
    // percent. The 48 collections add 48 admin bytes each, 0.440 percent of 1023 * 512 bytes,
    // which makes 6.598 in all.
    EXPECT_NEAR(6300.0 / 1023 + 48.0 * 48 * 100 / (1023 * 512.0), best->GetMemoryNotUsedForData(), 1e-9);

    const std::vector<std::string> traced = lines.Take();
    EXPECT_TRUE(Contains(traced, "adimDataColPercent: 0.439883 mSizesOfAdminWithinDataCollection 48"));
    EXPECT_TRUE(Contains(traced, "RingBufferStructuring:CalculateSegmentNumber Find useful segment number=12"));
    EXPECT_TRUE(Contains(traced, "RingBufferStructuring:CalculateTheStructuringOfTheRingBuffer successfull."));
    EXPECT_TRUE(Contains(traced, "RingBufferStructuring:CalculateSegmentNumber Does not found useful setting."));
    EXPECT_TRUE(Contains(traced, "FindBestPossibleRingBufferStructuring: Min data collection = 4; Valid = 1; "
                                 "Adminsize = 6.59824 %"));
    EXPECT_TRUE(Contains(traced, "\tMemory, which is not used for data:\t6.59824%"));
    // Candidates of 8 and more step below 10 segments.
    EXPECT_TRUE(Contains(traced, "RingBufferStructuring:CalculateSegmentNumber Reach Segment Ranges (MinSegment=10; "
                                 "MaxSegment=100; reach SegmentNum=9)"));
    EXPECT_EQ("FindBestPossibleRingBufferStructuring: Best Structuring: Min data collection = 4; Adminsize = 6.59824%",
              traced.back());
}

TEST(RingBufferStructuringTest, NoValidCandidateGivesNone)
{
    AsyncTraceLines lines({"ReStoRingBufferStructuringFinder"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    // Even 8 collections of 20 blocks in the minimum of 10 segments need 1600 blocks, more than
    // the 1023 there are. The finder then returns null.
    EXPECT_EQ(nullptr, FindOnThePc({8, 10, 64}));
    EXPECT_EQ(std::vector<std::string>{"FindBestPossibleRingBufferStructuring: Structuring not possible"}, lines.Take());
}

TEST(RingBufferStructuringTest, ALaterCandidateMustSaveMoreThanATenthOfAPercentagePoint)
{
    // 10000 usable blocks of 2-block collections in 2 to 40 segments.
    const struct
    {
        int16_t smaller;
        int16_t larger;
        double smallerPercent;
        double largerPercent;
        int16_t chosen;
    } cases[] = {
        // 21 segments of 235 collections against 20 of 247: 0.0953 points saved, the smaller stays.
        {238, 239, 5.9265625, 5.83125, 238},
        // 19 segments of 259 against 18 of 274: 0.2097 points saved, the larger wins.
        {263, 264, 6.1934375, 5.98375, 264},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.smaller);
        for (int16_t candidate : {c.smaller, c.larger})
        {
            // Each candidate is first calculated alone, to prove that the percentages the finder
            // weighs are the ones in the table.
            RingBufferStructuring alone(1, 10000, 2, 40, 2, 1000, candidate, 12, 48);
            ASSERT_TRUE(alone.CalculateTheStructuringOfTheRingBuffer());
            EXPECT_NEAR(candidate == c.smaller ? c.smallerPercent : c.largerPercent, alone.GetMemoryNotUsedForData(),
                        1e-9);
        }
        RingBufferStructuringFinder finder;
        std::unique_ptr<RingBufferStructuring> best =
            finder.FindBestPossibleRingBufferStructuring(1, 10000, 2, 40, 2, 12, 48, 1000, {c.smaller, c.larger});
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(c.chosen, best->GetMinDataCollections());
    }
}

TEST(RingBufferStructuringTest, BadParametersAreConstructorPanics)
{
    // Each case breaks one rule and keeps the other parameters valid, so exactly one panic is
    // expected. Equal limits fail as well: the last block and both maximums must be greater than
    // their counterparts, as 5 to 5, 10 to 10 and 64 to 64 show.
    const struct
    {
        uint32_t first;
        uint32_t last;
        int16_t blocks;
        int16_t maxSegments;
        int16_t minSegments;
        int16_t maxCollections;
        int16_t minCollections;
        int16_t fatEntry;
        int16_t admin;
        const char* text;
    } cases[] = {
        {5, 5, 20, 100, 10, 1024, 4, 12, 48, "ReStoRingBufferStructuring: first-last-block"},
        {1, 1023, 0, 100, 10, 1024, 4, 12, 48, "ReStoRingBufferStructuring: data blocks"},
        {1, 1023, 20, 10, 10, 1024, 4, 12, 48, "ReStoRingBufferStructuring: min-max-segment"},
        {1, 1023, 20, 10, 0, 1024, 4, 12, 48, "ReStoRingBufferStructuring: min-max-segment zero"},
        {1, 1023, 20, 100, 10, 64, 64, 12, 48, "ReStoRingBufferStructuring: min-max-datacollections"},
        {1, 1023, 20, 100, 10, 1024, 0, 12, 48, "ReStoRingBufferStructuring: min-max-datacollections zero"},
        {1, 1023, 20, 100, 10, 1024, 4, 0, 48, "ReStoRingBufferStructuring: fat entry"},
        {1, 1023, 20, 100, 10, 1024, 4, 12, 0, "ReStoRingBufferStructuring: admin data collection"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        PanicRecorder panics;
        RingBufferStructuring structuring(c.first, c.last, c.blocks, c.maxSegments, c.minSegments, c.maxCollections,
                                          c.minCollections, c.fatEntry, c.admin);
        EXPECT_EQ(std::vector<std::string>{c.text}, panics.Texts());
        // Nothing is computed from parameters that failed a check.
        EXPECT_FALSE(structuring.CalculateTheStructuringOfTheRingBuffer());
        // The recorder is still the same one, so a count of 1 shows that the refused calculation
        // adds no panic of its own.
        EXPECT_EQ(1u, panics.Texts().size());
    }
}

// No segment number gives 300 to 320 collections here, so the search would step back and forth
// between 3 and 4 without end. A counter breaks it off, and the calculation fails without a panic.
TEST(RingBufferStructuringTest, ASegmentNumberSwingingOverTheWindowEndsByTheCounter)
{
    AsyncTraceLines lines({"ReStoRingBufferStructuring"}, TraceScope::ASYNC | TraceScope::LEVEL2);
    // 1000 blocks: 4 segments give 250 collections (too few), 3 give 333 (too many).
    RingBufferStructuring structuring(1, 1000, 1, 10, 2, 320, 300, 12, 48);
    EXPECT_FALSE(structuring.CalculateTheStructuringOfTheRingBuffer());
    EXPECT_FALSE(structuring.IsValid());
    // A failed calculation reports the whole medium as not used for data.
    EXPECT_DOUBLE_EQ(100.0, structuring.GetMemoryNotUsedForData());
    const std::vector<std::string> traced = lines.Take();
    // Stops the test here when nothing was traced, since back() on an empty vector is undefined.
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ("RingBufferStructuring:CalculateSegmentNumber break by counter", traced.back());
    EXPECT_EQ("RingBufferStructuring:CalculateSegmentNumberStart segNumber=6 minDataCol=300 maxDataCol=320",
              traced[1]);
}
