#include "AsyncTraceLines.h"
#include "LanUnitCutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Two units back to back: socket 0x1234 with "AB", socket 0xFFFF with FF FF.
const std::vector<uint8_t> STREAM = {0x00, 0x06, 0x12, 0x34, 'A', 'B', 0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF};

// Cuts the stream in reads that end at the given offsets (and at its end); answers the units.
std::vector<SignalHandle<TavokSig>> Cut(LanUnitCutter& cutter, const std::vector<uint8_t>& stream,
                                        const std::vector<size_t>& cuts, bool& valid)
{
    std::vector<SignalHandle<TavokSig>> units;
    size_t begin = 0;
    valid = true;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t end : ends)
    {
        if (end > begin && valid)
            valid = cutter.take(stream.data() + begin, static_cast<uint16_t>(end - begin), units);
        begin = end;
    }
    return units;
}

TEST(LanUnitCutterTest, UnitsAreWholeWhereverTheReadsEnd)
{
    const struct
    {
        std::vector<size_t> cuts;
        std::vector<std::string> spareLines;
    } cases[] = {
        {{}, {}},
        {{1}, {"LanIn_2: inserted spare byte. bytesLeft=10"}},
        {{2}, {}},
        {{3}, {}},
        {{5}, {}},
        {{6}, {}},
        {{7}, {"LanIn_2: inserted spare byte. bytesLeft=4"}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {"LanIn_2: inserted spare byte. bytesLeft=0",
                                               "LanIn_2: inserted spare byte. bytesLeft=0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.cuts));
        AsyncTraceLines lines({"LanToTavok"}, TraceScope::ASYNC | TraceScope::LEVEL1);
        LanUnitCutter cutter(2);
        bool valid = false;
        std::vector<SignalHandle<TavokSig>> units = Cut(cutter, STREAM, c.cuts, valid);
        EXPECT_TRUE(valid);
        ASSERT_EQ(2u, units.size());
        EXPECT_EQ(0x12340201u, units[0]->getSid());
        EXPECT_EQ("AB", units[0]->dataAsString());
        EXPECT_EQ(TavokSig::KIND_DATA, units[0]->getKind());
        EXPECT_EQ(0xFFFF0201u, units[1]->getSid());
        EXPECT_EQ(std::string("\xFF\xFF"), units[1]->dataAsString());
        EXPECT_EQ(c.spareLines, lines.Lines());
    }
}

TEST(LanUnitCutterTest, FrameLengthsOutsideFiveToFiveThousandEndTheStream)
{
    const struct
    {
        uint16_t length;
        bool valid;
    } cases[] = {{0, false}, {1, false}, {3, false}, {4, false}, {5, true}, {5000, true}, {5001, false}, {0xFFFF, false}};
    for (const auto& c : cases)
    {
        for (size_t spareCut : {size_t{0}, size_t{6}})
        {
            SCOPED_TRACE(std::to_string(c.length) + (spareCut != 0 ? " after the spare byte" : ""));
            // A good unit, then one with the length under test and one byte of data.
            const std::vector<uint8_t> stream = {0x00, 0x05, 0x00, 0x01, 'x', static_cast<uint8_t>(c.length >> 8),
                                                 static_cast<uint8_t>(c.length & 0xFF), 0x00, 0x02, 'y'};
            LanUnitCutter cutter(0);
            bool valid = false;
            std::vector<size_t> cuts;
            if (spareCut != 0)
                cuts.push_back(6);
            std::vector<SignalHandle<TavokSig>> units = Cut(cutter, stream, cuts, valid);
            EXPECT_EQ(c.valid, valid);
            ASSERT_FALSE(units.empty());
            EXPECT_EQ("x", units[0]->dataAsString());
            if (!c.valid)
            {
                EXPECT_EQ(1u, units.size());
                EXPECT_EQ(c.length, cutter.invalidLength());
            }
        }
    }
}
}  // namespace
