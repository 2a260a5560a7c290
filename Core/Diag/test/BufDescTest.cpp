/*
 * Checks how diagnosis buffers stamp, cut, drop and list their entries, in RAM and in NVRAM across
 * restarts. The tests fill a buffer through Enter and read it back through Entries, so they
 * compare whole listings, oldest line first. The NVRAM test runs one lambda several times under
 * the same file system root, and each run makes a new buffer that must find what the run before it
 * left.
 */
#include "DiagKinds.h"
#include "DiagTestCore.h"
#include "FileSystemTestRoot.h"
#include "NvramBufDesc.h"
#include "PanicRecorder.h"
#include "RamBufDesc.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

Lines Entries(BufDesc& buffer)
{
    std::deque<std::string> lines;
    buffer.copyEntries(lines);
    return {lines.begin(), lines.end()};
}

void Enter(BufDesc& buffer, const Lines& texts, uint32_t seconds = 12)
{
    for (const std::string& text : texts)
        buffer.enter({text, seconds, 45});
}

TEST(RamBufDesc, EntryLinesCarryTheStampOfTheTimeMode)
{
    struct Case
    {
        int32_t timeMode;
        std::string line;
    };
    // The milliseconds come from the fixed 45 in Enter and are padded to three digits: 12 and 45
    // give "12, 045, x". Mode 7 lists like DIAG_TS_NONE, without a stamp.
    for (const Case& each : {Case{DIAG_TS_SECONDS, "12, x"}, Case{DIAG_TS_MILLISECONDS, "12, 045, x"},
                             Case{DIAG_TS_NONE, "x"}, Case{7, "x"}})
    {
        RamBufDesc buffer("B", "%s", DIAG_RAM, 3, each.timeMode);
        buffer.init();
        Enter(buffer, {"x"});
        EXPECT_EQ(Lines{each.line}, Entries(buffer)) << each.timeMode;
    }
}

TEST(RamBufDesc, TheRingKeepsTheNewestLinesAndCutsLongOnes)
{
    RamBufDesc buffer("B", "%s", DIAG_RAM, 3, DIAG_TS_SECONDS);
    buffer.init();
    EXPECT_TRUE(Entries(buffer).empty());
    Enter(buffer, {"A", "B", "C", "D"});
    EXPECT_EQ((Lines{"12, B", "12, C", "12, D"}), Entries(buffer));
    // With its stamp "12, " this line would have 304 characters; the limit of 255 counts the stamp
    // too.
    Enter(buffer, {std::string(300, 'y')});
    EXPECT_EQ(255u, Entries(buffer).back().size());
    DiagBufInfo info;
    buffer.getInfo(info);
    EXPECT_EQ(12u, info.lastEntryTime);
    EXPECT_EQ("NoInfo", info.infoText);
    buffer.reset();
    EXPECT_TRUE(Entries(buffer).empty());
    Enter(buffer, {"E"});
    EXPECT_EQ(Lines{"12, E"}, Entries(buffer)) << "a reset buffer keeps its N places";
}

TEST(RamBufDesc, ValuesReplaceTheContentsTheLastStoredListedFirst)
{
    RamBufDesc buffer("V", "%d", DIAG_RAM, 3, DIAG_TS_SECONDS);
    buffer.init();
    Enter(buffer, {"old"});
    const int32_t values[] = {1, 2, 3, 4, 5};
    buffer.enterValues32(values, 5);
    // Of five values the three places show the first three, whereas Enter keeps the newest. "old"
    // is gone, and the values carry no stamp although the buffer's mode is seconds.
    EXPECT_EQ((Lines{"1", "2", "3"}), Entries(buffer));
    RamBufDesc wide("W", "%lld", DIAG_RAM, 3, DIAG_TS_NONE);
    wide.init();
    const int64_t large[] = {int64_t{1} << 40};
    wide.enterValues64(large, 1);
    EXPECT_EQ(Lines{"1099511627776"}, Entries(wide));
}

TEST(NvramBufDesc, TheSlotRingComesBackInOrderAfterARestart)
{
    FileSystemTestRoot root;
    PanicRecorder panics;
    // One start of the program: the buffer made and read back, entries added, the core stopped; what
    // the buffer held after the additions.
    auto start = [](const Lines& texts, uint32_t seconds, Lines& found, uint32_t& lastTime) {
        // The buffer is made before Init and initialised after it. It is freed through core.Run
        // after Stop, while the core object still exists.
        DiagTestCore core;
        std::unique_ptr<NvramBufDesc> buffer;
        core.Run([&] { buffer = std::make_unique<NvramBufDesc>("NB", "%s", DIAG_NVRAM, 3, DIAG_TS_SECONDS, 20); });
        core.Init(1, 6);
        core.Run([&] {
            buffer->init();
            Enter(*buffer, texts, seconds);
        });
        found = Entries(*buffer);
        DiagBufInfo info;
        buffer->getInfo(info);
        lastTime = info.lastEntryTime;
        core.Stop();
        core.Run([&] { buffer.reset(); });
    };
    Lines found;
    uint32_t lastTime = 0;
    start({"A", "B", "C", "D"}, 12, found, lastTime);
    EXPECT_EQ((Lines{"12, B", "12, C", "12, D"}), found);
    start({}, 0, found, lastTime);
    EXPECT_EQ((Lines{"12, B", "12, C", "12, D"}), found);
    EXPECT_EQ(12u, lastTime);
    // In this run the buffer still lists the long line whole. The next start reads it from its
    // slot, which kept 20 + 1 bytes: 4 for "13, " and 17 of the 40 characters.
    start({std::string(40, 'z')}, 13, found, lastTime);
    EXPECT_EQ((Lines{"12, C", "12, D", "13, " + std::string(40, 'z')}), found);
    start({}, 0, found, lastTime);
    EXPECT_EQ((Lines{"12, C", "12, D", "13, " + std::string(17, 'z')}), found)
        << "a slot keeps entry size + 1 bytes of the line and is read back as it stands";
    EXPECT_EQ(13u, lastTime);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}
}  // namespace
