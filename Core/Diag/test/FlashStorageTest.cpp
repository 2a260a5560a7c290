#include "DiagFlashCounterSignal.h"
#include "DiagFlashProcess.h"
#include "DiagFlashSignal.h"
#include "DiagKinds.h"
#include "DiagTestCore.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "FlashBufDesc.h"
#include "FlashCntDesc.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// A core with its flash process running.
class FlashStorageTest : public ::testing::Test
{
protected:
    FlashStorageTest()
    {
        core = std::make_unique<DiagTestCore>();
        core->Run([&] { flash = std::make_unique<DiagFlashProcess>(); });
        flash->Start();
    }
    ~FlashStorageTest() override
    {
        core->Run([&] { flash.reset(); });
        core.reset();
        EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
    }

    std::string File(const std::string& path) const
    {
        std::ifstream in(root.Host("FLASH/" + path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool FileIs(const std::string& path, const std::string& content) const
    {
        return WaitUntil([&] { return File(path) == content; }, "the file " + path);
    }
    void Send(SigBase* signal) const
    {
        core->Run([&] { signal->Send(DiagFlashProcess::flashProcessPid()); });
    }
    static std::string Numbered(int from, int to)
    {
        std::string text;
        for (int line = from; line <= to; ++line)
            text += "line " + std::to_string(line) + "\n";
        return text;
    }
    Lines Entries(BufDesc& buffer) const
    {
        std::deque<std::string> lines;
        core->Run([&] { buffer.copyEntries(lines); });
        return {lines.begin(), lines.end()};
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    std::unique_ptr<DiagTestCore> core;
    std::unique_ptr<DiagFlashProcess> flash;
};

TEST_F(FlashStorageTest, EntriesGoToTheFileAndComeBackAtTheNextStart)
{
    FlashBufDesc buffer("FB", "%s", DIAG_FLASH, 3, DIAG_TS_MILLISECONDS);
    core->Run([&] {
        buffer.init();
        for (const char* text : {"A", "B", "C", "D"})
            buffer.enter({text, 12, 45});
    });
    EXPECT_TRUE(FileIs("Diag/Buf/FFB", "12, B\n12, C\n12, D\n")) << File("Diag/Buf/FFB");
    EXPECT_EQ((Lines{"12, 045, B", "12, 045, C", "12, 045, D"}), Entries(buffer));
    FlashBufDesc again("FB", "%s", DIAG_FLASH, 3, DIAG_TS_MILLISECONDS);
    core->Run([&] { again.init(); });
    EXPECT_EQ((Lines{"12, B", "12, C", "12, D"}), Entries(again)) << "the file keeps the seconds only";
    DiagBufInfo info;
    again.getInfo(info);
    EXPECT_EQ(12u, info.lastEntryTime);
}

TEST_F(FlashStorageTest, ABufferWithoutTimeStampsReadsItsTextsAndTakesCarriageReturnLineFeeds)
{
    root.Write("FLASH/Diag/Buf/FNT", "5, one\r\n6, two\r\nbare\r\n7,\r\n");
    FlashBufDesc buffer("NT", "%s", DIAG_FLASH, 10, DIAG_TS_NONE);
    core->Run([&] { buffer.init(); });
    EXPECT_EQ((Lines{"one", "two", "bare"}), Entries(buffer)) << "a line ending at its comma has no text";
    DiagBufInfo info;
    buffer.getInfo(info);
    EXPECT_EQ(7u, info.lastEntryTime);
}

TEST_F(FlashStorageTest, AMissingFileIsCreatedEmptyAndAResetEmptiesIt)
{
    FlashBufDesc buffer("NEW", "%d", DIAG_FLASH, 4, DIAG_TS_SECONDS);
    core->Run([&] { buffer.init(); });
    EXPECT_TRUE(std::ifstream(root.Host("FLASH/Diag/Buf/FNEW")).good());
    const int32_t values[] = {1, 2, 3, 4, 5};
    core->Run([&] { buffer.enterValues32(values, 5); });
    EXPECT_TRUE(FileIs("Diag/Buf/FNEW", "1\n2\n3\n4\n"));
    core->Run([&] { buffer.reset(); });
    EXPECT_TRUE(FileIs("Diag/Buf/FNEW", ""));
    EXPECT_TRUE(Entries(buffer).empty());
}

// The flash process writes the file in its own time: a reset empties it in turn with the entries sent
// before it, so that none of those comes back after it.
TEST_F(FlashStorageTest, AResetEmptiesTheFileAfterTheEntriesStillQueuedForIt)
{
    // A flash process that has not started yet: what the buffer sends waits in its queue.
    core->Run([&] { flash.reset(); });
    core->Run([&] { flash = std::make_unique<DiagFlashProcess>(); });
    FlashBufDesc buffer("RS", "%s", DIAG_FLASH, 5, DIAG_TS_SECONDS);
    core->Run([&] {
        buffer.init();
        buffer.enter({"before 1", 7, 0});
        buffer.enter({"before 2", 8, 0});
        buffer.reset();
        buffer.enter({"after", 9, 0});
    });
    flash->Start();
    EXPECT_TRUE(FileIs("Diag/Buf/FRS", "9, after\n")) << File("Diag/Buf/FRS");
    EXPECT_EQ(Lines{"9, after"}, Entries(buffer));
}

// Writes cut short by the program's end leave temporary files beside the block's diagnosis files; the
// block's next flash process removes them before anything reads the files, and leaves the files.
TEST_F(FlashStorageTest, TheTemporaryFilesOfCutWritesGoWhenTheFlashProcessIsMade)
{
    core->Run([&] { flash.reset(); });
    const char* const leftovers[] = {"Diag/Cnt.tmp", "Diag/Buf/FTCHG.tmp", "Diag/Buf/FLS.tmp"};
    for (const char* leftover : leftovers)
        root.Write(std::string("FLASH/") + leftover, "cut");
    root.Write("FLASH/Diag/Buf/FTCHG", "1, kept\n");
    root.Write("FLASH/Diag/Cnt", "A 1\n");
    core->Run([&] { flash = std::make_unique<DiagFlashProcess>(); });
    flash->Start();
    for (const char* leftover : leftovers)
        EXPECT_FALSE(std::filesystem::exists(root.Host(std::string("FLASH/") + leftover))) << leftover;
    EXPECT_EQ("1, kept\n", File("Diag/Buf/FTCHG"));
    EXPECT_EQ("A 1\n", File("Diag/Cnt"));
}

TEST_F(FlashStorageTest, AnAppendKeepsTheNewestLinesUpToTheMaximum)
{
    struct Case
    {
        std::string before;
        int32_t lines;
        int32_t maximum;
        std::string after;
    };
    const std::string full(255, 'x');
    for (const Case& each : {
             Case{Numbered(1, 10), 1, 10, Numbered(2, 11)},
             Case{"", 2, 10, Numbered(11, 12)},
             Case{Numbered(1, 3), 2, 10, Numbered(1, 3) + Numbered(11, 12)},
             // A line of 255 characters is one line, whole.
             Case{full + "\n" + Numbered(1, 2), 1, 3, Numbered(1, 2) + "line 11\n"},
             Case{full + "\n", 1, 2, full + "\nline 11\n"},
             // A longer one is no entry of this buffer: skipped, also with a carriage return.
             Case{full + "y\n" + Numbered(1, 2), 1, 10, Numbered(1, 2) + "line 11\n"},
             Case{full + "\r\n" + full + "y\r\n", 1, 10, full + "\nline 11\n"},
         })
    {
        root.Write("FLASH/Diag/Buf/FAP", each.before);
        Send(new DiagFlashSignal("Diag/Buf/FAP", Numbered(11, 10 + each.lines), each.lines, each.maximum));
        EXPECT_TRUE(FileIs("Diag/Buf/FAP", each.after)) << File("Diag/Buf/FAP");
    }
}

// A file with more lines than its buffer holds, or with over-long lines, is named once until it is
// written again; the newest lines that fit are its entries.
TEST_F(FlashStorageTest, AnOverfullFileIsNamedOnceUntilItIsWrittenAgain)
{
    root.Write("FLASH/Diag/Buf/FOV", std::string(1000, 'z') + "\n" + std::string(100000, '\n') + Numbered(1, 3));
    FileSystemForcedLines forced;
    FlashBufDesc buffer("OV", "%s", DIAG_FLASH, 2, DIAG_TS_NONE);
    core->Run([&] { buffer.init(); });
    EXPECT_EQ((Lines{"line 2", "line 3"}), Entries(buffer));
    core->Run([&] { buffer.dump(); });
    const Lines named = {"DiagFile: Diag/Buf/FOV is not read, it holds 100004 lines, more than the 2 it can keep, and 1 "
                         "lines over 255 characters; the last 2 lines that fit are read"};
    EXPECT_EQ(named, forced.Take());
    // The flash process empties the file in its own time: the new content is written once it has.
    core->Run([&] { buffer.reset(); });
    EXPECT_TRUE(FileIs("Diag/Buf/FOV", "")) << File("Diag/Buf/FOV");
    root.Write("FLASH/Diag/Buf/FOV", Numbered(1, 3));
    core->Run([&] { buffer.init(); });
    EXPECT_EQ((Lines{"DiagFile: Diag/Buf/FOV is not read, it holds 3 lines, more than the 2 it can keep; the last 2 "
                     "lines that fit are read"}),
              forced.Take());
}

// Each line of a buffer's file is checked as it is read: a line with control characters, which no
// entry holds, and a last line without its line end, which was cut, are no entries. A file with such
// lines, and one that cannot be read, is named once, with the reason and what is read.
TEST_F(FlashStorageTest, GarbageAndCutLinesOfAStoredBufferAreNamedOnceAndNoEntries)
{
    std::mt19937 engine(2027);
    std::string random(2048, '\0');
    for (char& byte : random)
        byte = static_cast<char>(engine());
    const struct
    {
        const char* name;
        std::optional<std::string> file;  // none: a folder in its place
        Lines entries;
        const char* reason;  // none: the file is not named
        uint32_t lastEntryTime;
    } cases[] = {
        {"random", random, {}, "it holds ", 0},
        {"0xFF", std::string(2048, '\xFF'), {},
         "its last line has no line end (cut); the last 0 lines that fit are read", 0},
        {"cut", std::string("5, one\n6, two\n7, thr"), {"5, one", "6, two"},
         "its last line has no line end (cut); the last 2 lines that fit are read", 6},
        {"control characters", std::string("5, one\n6, \x01\x02t\n7, s\x9Bx\n8, three\n"), {"5, one", "8, three"},
         "it holds 2 lines with control characters; the last 2 lines that fit are read", 8},
        {"empty", std::string(), {}, nullptr, 0},
        {"folder", std::nullopt, {}, "it is a folder; no line is read", 0},
        {"good", std::string("5, one\n6, t\xE9\tte\n"), {"5, one", "6, t\xE9\tte"}, nullptr, 6},
    };
    int number = 0;
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const std::string name = "B" + std::to_string(number++);
        const std::string path = "Diag/Buf/F" + name;
        if (each.file)
            root.Write("FLASH/" + path, *each.file);
        else
            std::filesystem::create_directories(root.Host("FLASH/" + path));
        FileSystemForcedLines forced;
        FlashBufDesc buffer(name, "%s", DIAG_FLASH, 10, DIAG_TS_SECONDS);
        core->Run([&] {
            buffer.init();
            buffer.dump();
        });
        EXPECT_EQ(each.entries, Entries(buffer));
        DiagBufInfo info;
        buffer.getInfo(info);
        EXPECT_EQ(each.lastEntryTime, info.lastEntryTime);
        Lines named = forced.Take();
        std::erase_if(named, [&](const std::string& line) { return line.find(path) == std::string::npos; });
        ASSERT_EQ(each.reason != nullptr ? 1u : 0u, named.size()) << (named.empty() ? "" : named.front());
        if (each.reason != nullptr)
        {
            const std::string start = "DiagFile: " + path + " is not read, ";
            EXPECT_EQ(0u, named.front().find(start + each.reason)) << named.front();
        }
    }
}

TEST_F(FlashStorageTest, TheCounterFileIsWrittenWholeFromTheFoldedCounters)
{
    std::unique_ptr<FlashCntDesc> zeta;
    std::unique_ptr<FlashCntDesc> alpha;
    core->Run([&] {
        zeta = std::make_unique<FlashCntDesc>("ZETA", DIAG_FLASH, 0, 0, 0, -1);
        alpha = std::make_unique<FlashCntDesc>("ALPHA", DIAG_FLASH, 0, 0, 0, -1);
    });
    core->Init(1, 6);
    core->Run([&] {
        zeta->init();
        alpha->init();
        zeta->loadBases(100, 7);
        zeta->add(3);
        alpha->add(-2);
    });
    root.Write("FLASH/Diag/Cnt", "old\n");
    Send(new DiagFlashCounterSignal("Diag/Cnt", {{"ALPHA", alpha.get()}, {"ZETA", zeta.get()}}));
    EXPECT_TRUE(FileIs("Diag/Cnt", "ALPHA,-2,-2\nZETA,103,10\n")) << File("Diag/Cnt");
    Send(new DiagFlashCounterSignal("Diag/Cnt", {}));
    // The flash process takes its signals in turn: once a line behind the empty save has landed, the save
    // has been handled. The process ends before the counters it flushed go.
    Send(new DiagFlashSignal("Diag/Buf/MARK", "after\n", 1, 10));
    EXPECT_TRUE(FileIs("Diag/Buf/MARK", "after\n"));
    core->Run([&] {
        flash.reset();
        zeta.reset();
        alpha.reset();
    });
    EXPECT_EQ("ALPHA,-2,-2\nZETA,103,10\n", File("Diag/Cnt")) << "no counters, no write";
}

TEST_F(FlashStorageTest, ABlockWithoutFlashProcessHasNone)
{
    const int32_t other = OSUtil::CreateBlock("DiagOther", 0, "", true);
    int32_t pid = 0;
    FunctionProcess asker("DiagAsker", [&] { pid = DiagFlashProcess::flashProcessPid(); }, other);
    EXPECT_TRUE(WaitUntil([&] { return asker.Finished(); }));
    OSUtil::KillBlock(other);
    EXPECT_EQ(-1, pid);
    core->Run([&] { pid = DiagFlashProcess::flashProcessPid(); });
    EXPECT_EQ(flash->GetPid(), pid);
}
}  // namespace
