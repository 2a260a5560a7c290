#include "ListSignal.h"
#include "Parking.h"
#include "ParkingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
const std::vector<PathEntry> DEFAULT_ENTRIES = {
    {0, 0, true, 0},  {1, 1, true, 0},  {2, 2, true, 0},  {3, 3, true, 0},  {4, 4, true, 0},    {5, 5, true, 0},
    {6, 6, false, 1}, {7, 7, false, 1}, {8, 8, false, 1}, {9, 9, false, 1}, {10, 10, false, 1}, {11, 11, false, 1},
};

std::vector<std::string> Lines(const ListSignal& list)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < list.lineCount(); ++i)
        lines.push_back(list.line(i));
    return lines;
}
}  // namespace

TEST(ParkingPathTest, TextAndChecksumOfPaths)
{
    struct Case
    {
        const char* what;
        int32_t id;
        std::vector<PathEntry> entries;
        std::string text;
        int32_t crc;
    };
    const std::vector<Case> cases = {
        {"the default path", -123456789, DEFAULT_ENTRIES,
         ".-123456789;0:0; 0,1,0; 1,1,0; 2,1,0; 3,1,0; 4,1,0; 5,1,0;1:6; 6,0,1; 7,0,1; 8,0,1; 9,0,1; 10,0,1; 11,0,1.",
         1476657116},
        {"three positions of deck 0",
         7,
         {{1, 3, true, 0}, {2, 4, true, 0}, {3, 5, true, 0}},
         ".7;0:3; 3,1,0; 4,1,0; 5,1,0.",
         1035468274},
        {"no entries", 7, {}, ".7;.", 1595336972},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Parking parking;
        DefinePath(parking, c.id, c.entries);
        EXPECT_EQ(c.text, parking.pathText());
        DefinePath(parking, c.id, c.entries);
        EXPECT_EQ(c.crc, parking.pathCrc());
    }
}

TEST(ParkingPathTest, ADeckThatComesBackReplacesItsFirstRun)
{
    Parking parking;
    DefinePath(parking, 1, {{1, 3, true, 0}, {2, 6, false, 1}, {3, 4, true, 0}, {4, 5, true, 0}});
    EXPECT_EQ(".1;0:4; 4,1,0; 5,1,0;1:6; 6,0,1.", parking.pathText());
}

TEST(ParkingPathTest, AcceptingLoadsTheDecksLogsThePathAndClosesIt)
{
    ParkingBlock block;
    block.run([](DiagBuffer& buffer) {
        Parking parking;
        DefinePath(parking, 7, {{1, 3, true, 0}, {2, 4, true, 0}, {3, 8, false, 2}});
        const int32_t crc = parking.pathCrc();
        const ParkPosition first = parking.acceptPath(crc, buffer);
        EXPECT_EQ(3, first.val);
        EXPECT_TRUE(parking.hasActivePath());
        EXPECT_EQ(0, parking.getParkDeck().getNumber());
        EXPECT_EQ(2, parking.getRepeatDeck().getNumber());
        EXPECT_EQ(2, parking.positionCount(0));
        EXPECT_EQ(0, parking.positionCount(1));
        EXPECT_TRUE(parking.isParkDeckFirst());

        // Closed: entries are dropped and a second acceptance changes nothing.
        parking.addPathEntry(4, 9, true, 0);
        EXPECT_EQ(2, parking.positionCount(0));
        const ParkPosition again = parking.acceptPath(crc, buffer);
        EXPECT_EQ(0, again.val);
        EXPECT_TRUE(again.ignore);
    });
    EXPECT_EQ((std::vector<std::string>{"id 7, crc -1542732271\n", "3,1,0\n", "4,1,0\n", "id 7, crc -1542732271\n",
                                        "8,0,2\n"}),
              block.entries());
}

TEST(ParkingPathTest, TheListedPathReplaysToTheSameChecksum)
{
    ParkingBlock block;
    block.run([](DiagBuffer& buffer) {
        Parking parking;
        DefinePath(parking, 42, DEFAULT_ENTRIES);
        const int32_t crc = parking.pathCrc();
        parking.acceptPath(crc, buffer);
        ListSignal list;
        parking.listPath(list);
        const std::vector<std::string> lines = Lines(list);
        ASSERT_EQ(14u, lines.size());
        EXPECT_EQ("PATH:NEW 42\n", lines.front());
        EXPECT_EQ("PATH:ADD 0,1,0", lines[1]);
        EXPECT_EQ("PATH:ADD 11,0,1", lines[12]);
        EXPECT_EQ("PATH:CRC " + std::to_string(static_cast<uint32_t>(crc)) + "\n", lines.back());

        Parking replay;
        int32_t id = 0;
        ASSERT_EQ(1, std::sscanf(lines.front().c_str(), "PATH:NEW %d", &id));
        replay.newPath(id);
        for (size_t i = 1; i + 1 < lines.size(); ++i)
        {
            int32_t val = 0, ignore = 0, deck = 0;
            ASSERT_EQ(3, std::sscanf(lines[i].c_str(), "PATH:ADD %d,%d,%d", &val, &ignore, &deck));
            replay.addPathEntry(static_cast<int32_t>(i), val, ignore != 0, deck);
        }
        EXPECT_EQ(crc, replay.pathCrc());
    });
}

TEST(ParkingPathTest, DeletingEndsTheActivePathAndKeepsTheDefinedOne)
{
    ParkingBlock block;
    block.run([](DiagBuffer& buffer) {
        Parking parking;
        DefinePath(parking, 3, {{1, 3, true, 0}});
        parking.acceptPath(parking.pathCrc(), buffer);
        parking.deletePath();
        EXPECT_FALSE(parking.hasActivePath());
        EXPECT_FALSE(parking.isPathOpen());
        EXPECT_TRUE(parking.getParkDeck().isEmpty());
        EXPECT_EQ(1u, parking.getDefinedPath().size());
        int32_t code = 0;
        ParkPosition out;
        parking.currentPosition(code, out);
        EXPECT_EQ(680, code);
        EXPECT_TRUE(out.ignore);
        ParkPosition flagged;
        EXPECT_TRUE(parking.firstFlaggedPosition(flagged));
        EXPECT_EQ(3, flagged.val);
    });
}

TEST(ParkingPathTest, ReportActualGivesOneLinePerParkOrRepeatDeck)
{
    Parking none;
    StringOutputs empty;
    none.reportActual(empty);
    EXPECT_EQ((std::vector<std::string>{""}), empty.texts);

    ParkingBlock block;
    block.run([](DiagBuffer& buffer) {
        struct Case
        {
            std::vector<PathEntry> entries;
            std::vector<std::string> lines;
        };
        const std::vector<Case> cases = {
            {{{1, 3, true, 0}, {2, 4, true, 0}, {3, 6, false, 1}}, {"0:1:3; 3:0:0:0; 4:0:0:0", "1:2:6; 6:0:0:0"}},
            {{{1, 3, true, 5}}, {"5:1:3; 3:0:0:0", "5:2:3; 3:0:0:0"}},  // one deck is park and repeat deck
        };
        for (const Case& c : cases)
        {
            Parking parking;
            DefinePath(parking, 1, c.entries);
            parking.acceptPath(parking.pathCrc(), buffer);
            StringOutputs outputs;
            parking.reportActual(outputs);
            EXPECT_EQ(c.lines, outputs.texts);
        }
    });
}
