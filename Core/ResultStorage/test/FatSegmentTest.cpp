/*
 * Checks a table of twelve-byte entries in which several chains can share one segment.
 * FirstNewEntry starts a chain and NextNewEntry extends one from its last position, while both
 * draw on the same pool of free entries. The helper walks a chain through GetEntry and
 * GetNextEntry, so the tests can compare whole chains as lists of pairs. Other tests compare the
 * raw bytes, take the buffer away and give it back, and provoke panics that a PanicRecorder
 * collects.
 */
#include "FatSegment.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// The chain from position, as (first number, used length) pairs.
std::vector<std::pair<uint32_t, uint32_t>> Chain(FatSegment& fat, int16_t position)
{
    // The position is a copy, so GetNextEntry can move it along the links without changing the
    // caller's value. The loop ends when that call finds no successor.
    std::vector<std::pair<uint32_t, uint32_t>> chain;
    uint32_t first = 0;
    uint32_t length = 0;
    fat.GetEntry(first, length, position);
    chain.emplace_back(first, length);
    while (fat.GetNextEntry(first, length, position))
        chain.emplace_back(first, length);
    return chain;
}
}  // namespace

TEST(FatSegmentTest, EntriesAreTwelveBytesChainedPerSource)
{
    FatSegment fat(4);
    EXPECT_EQ(4, fat.GetNumberOfEntries());
    // No valid position is negative, so the 0 below shows that the call has set it.
    int16_t first = -5;
    ASSERT_TRUE(fat.FirstNewEntry(100, 10240, first));
    EXPECT_EQ(0, first);
    int16_t last = first;
    for (int16_t expected = 1; expected <= 3; ++expected)
    {
        // The position goes in as the last entry of the chain and comes out as the new one, so the
        // same variable can be passed again.
        ASSERT_TRUE(fat.NextNewEntry(100 + expected, 512u * expected, last));
        EXPECT_EQ(expected, last);
    }
    // A refused call must leave the position alone: the copy still says 3 after the full segment
    // has turned the entry down.
    int16_t full = last;
    EXPECT_FALSE(fat.NextNewEntry(200, 512, full));
    EXPECT_EQ(3, full);
    EXPECT_FALSE(fat.FirstNewEntry(200, 512, full));
    EXPECT_EQ(4, fat.GetUsedCount());
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{100, 10240}, {101, 512}, {102, 1024}, {103, 1536}}),
              Chain(fat, 0));

    // An entry holds the position of its successor in the first two bytes, the first number from
    // byte 4 and the used length from byte 8, all with the low byte first. The length 10240 is
    // 0x2800 and so appears as 0, 0x28, 0, 0.
    const std::vector<uint8_t> expectedFirstTwo = {1, 0, 0, 0, 100, 0, 0, 0, 0, 0x28, 0, 0,
                                                   2, 0, 0, 0, 101, 0, 0, 0, 0, 0x02, 0, 0};
    EXPECT_EQ(expectedFirstTwo, std::vector<uint8_t>(fat.GetBuffer(), fat.GetBuffer() + 24));
    // Entry 3 starts at byte 3 * 12 = 36. Its link of 0xFFFF is -1, which ends the chain.
    const std::vector<uint8_t> expectedLast = {0xFF, 0xFF, 0, 0, 103, 0, 0, 0, 0, 0x06, 0, 0};
    EXPECT_EQ(expectedLast, std::vector<uint8_t>(fat.GetBuffer() + 36, fat.GetBuffer() + 48));
}

TEST(FatSegmentTest, TwoSourcesInterleavedInOneSegmentKeepTwoChains)
{
    FatSegment fat(4);
    int16_t a = 0;
    int16_t b = 0;
    ASSERT_TRUE(fat.FirstNewEntry(1, 600, a));
    ASSERT_TRUE(fat.FirstNewEntry(1, 700, b));
    // Entries 0 and 1 are the two chain heads, so the next free ones are 2 for the first chain and
    // 3 for the second: 0 links to 2, and 1 links to 3.
    ASSERT_TRUE(fat.NextNewEntry(30, 800, a));
    ASSERT_TRUE(fat.NextNewEntry(50, 900, b));
    EXPECT_EQ(2, a);
    EXPECT_EQ(3, b);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{1, 600}, {30, 800}}), Chain(fat, 0));
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{1, 700}, {50, 900}}), Chain(fat, 1));

    // The search follows the links forward from the given position. From 0 it reaches number 30 at
    // position 2, but from 1 it sees just 1 and 3 and misses it. From 2 it can't go back to number
    // 1. A miss leaves the position as it was.
    const struct
    {
        int16_t from;
        uint32_t number;
        bool found;
        int16_t position;
    } cases[] = {{0, 30, true, 2}, {0, 1, true, 0}, {1, 30, false, 1}, {1, 50, true, 3}, {2, 1, false, 2}};
    for (const auto& c : cases)
    {
        int16_t position = c.from;
        EXPECT_EQ(c.found, fat.FindEntryByConsecNumber(c.number, position)) << c.from << " " << c.number;
        EXPECT_EQ(c.position, position) << c.from << " " << c.number;
    }
}

TEST(FatSegmentTest, CloneClearAndTheDetachedLength)
{
    FatSegment fat(4);
    int16_t position = 0;
    ASSERT_TRUE(fat.FirstNewEntry(7, 100, position));
    ASSERT_TRUE(fat.NextNewEntry(8, 200, position));
    ASSERT_TRUE(fat.NextNewEntry(9, 300, position));

    FatSegment clone(4);
    fat.CreateAClone(clone);
    EXPECT_EQ(3, clone.GetUsedCount());
    EXPECT_EQ(Chain(fat, 0), Chain(clone, 0));
    // The whole block is compared, so the bytes behind the three used entries must agree too.
    EXPECT_EQ(std::vector<uint8_t>(fat.GetBuffer(), fat.GetBuffer() + 512),
              std::vector<uint8_t>(clone.GetBuffer(), clone.GetBuffer() + 512));

    uint8_t* out = nullptr;
    uint32_t length = 0;
    fat.DetachFatSegmentBuffer(out, length);
    // The detached length covers the used entries and not the capacity: 3 * 12 = 36 bytes.
    EXPECT_EQ(36u, length);
    EXPECT_EQ(nullptr, fat.GetBuffer());
    fat.AttachAfterWorkWithRingBuffer(out);
    // With all four entries counted as used, the next detach reports 4 * 12 = 48 bytes.
    fat.MarkAllEntriesUsed();
    fat.DetachBeforeWorkWithRingBuffer(out, length);
    EXPECT_EQ(48u, length);
    fat.AttachFatSegmentBuffer(out);

    clone.Clear();
    EXPECT_EQ(0, clone.GetUsedCount());
    ASSERT_TRUE(clone.FirstNewEntry(40, 50, position));
    EXPECT_EQ(0, position);

    PanicRecorder panics;
    // The clone needs a target with the same number of entries. Five against four is a panic, and
    // the target stays empty.
    FatSegment other(5);
    fat.CreateAClone(other);
    EXPECT_EQ(0, other.GetUsedCount());
    EXPECT_EQ(std::vector<std::string>{"FatSegment::CreateAClone"}, panics.Texts());
}

TEST(FatSegmentTest, PositionsOutsideTheUsedEntriesAndWrongBuffersArePanics)
{
    PanicRecorder panics;
    FatSegment fat(4);
    int16_t position = 0;
    ASSERT_TRUE(fat.FirstNewEntry(1, 10, position));
    uint32_t first = 0;
    uint32_t length = 0;
    // Position 1 lies within the capacity of 4 but behind the single used entry, so the used count
    // is the limit that counts here.
    int16_t outside = 1;
    EXPECT_FALSE(fat.NextNewEntry(2, 20, outside));
    fat.GetEntry(first, length, -1);
    EXPECT_FALSE(fat.GetNextEntry(first, length, outside));
    EXPECT_FALSE(fat.FindEntryByConsecNumber(1, outside));
    EXPECT_EQ(1, fat.GetUsedCount());

    fat.AttachFatSegmentBuffer(nullptr);  // still holds its own
    uint8_t* out = nullptr;
    fat.DetachFatSegmentBuffer(out, length);
    // The size would fit, but the segment takes back just the buffer it gave out, so it stays
    // without one and the next detach is a panic as well.
    uint8_t foreign[512] = {};
    fat.AttachFatSegmentBuffer(foreign);
    EXPECT_EQ(nullptr, fat.GetBuffer());
    fat.DetachFatSegmentBuffer(out, length);
    FatSegment none(0);
    EXPECT_FALSE(none.FirstNewEntry(1, 1, position));
    // The second GetEntry text comes from GetNextEntry, which reports a bad position under that
    // name. The segment without entries panics in its constructor, and its refused FirstNewEntry
    // adds no further text.
    EXPECT_EQ((std::vector<std::string>{"FatSegment::NextNewEntry bad position", "FatSegment::GetEntry bad position",
                                        "FatSegment::GetEntry bad position",
                                        "FatSegment::FindEntryByConsecNumber bad position",
                                        "FatSegment::AttachFatSegmentBuffer",
                                        "FatSegment::AttachFatSegmentBuffer not my buffer",
                                        "FatSegment::DetachFatSegmentBuffer", "FatSegment Constructor"}),
              panics.Texts());
}
