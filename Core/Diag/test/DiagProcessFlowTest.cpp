/*
 * Drives diagnosis processes through their start with signals and checks what arrives in their
 * buffers, counters, FLASH files and tags. Buffers and counters are registered before the start,
 * Init(first, last) then steps the process through a range of start phases, and entries sent
 * before phase 6 are applied once it has run. Results are read back through the core's Lines and
 * Read, or copied from a buffer under its lock. Files written by a flash process are polled with
 * WaitUntil or read after shutDownAll. The fixture records panics per test, so a test can compare
 * the whole list of panic texts.
 */
#include "DiagCounterSignals.h"
#include "DiagBufSignal.h"
#include "DiagBuffer.h"
#include "DiagCollection.h"
#include "DiagKinds.h"
#include "DiagProcessTestCore.h"
#include "DynamicDiagProcess.h"
#include "FakeTagHandler.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"
#include "StaticDiagProcess.h"
#include "TagEventSig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;
using Numbers = std::vector<int32_t>;

// The defaults give a RAM buffer of five lines without time stamps. Tests that count lines or
// evictions rely on that five, so changing it shifts their expectations.
BufferRegisterSignal* Buffer(const std::string& name, int32_t kind = DIAG_RAM, int32_t lines = 5,
                             int32_t timeMode = DIAG_TS_NONE)
{
    return new BufferRegisterSignal(name, "%s", kind, lines, timeMode, 20, "");
}

CounterRegisterSignal* Counter(const std::string& name, int32_t kind = DIAG_RAM)
{
    return new CounterRegisterSignal(name, kind, 0, 0, 0, "", "", 1);
}

// The text goes in as an argument of "%s", not as the format itself, so a percent sign in it is
// taken literally.
BufferEnterSignal* Entry(const std::string& buffer, const std::string& text)
{
    auto* signal = new BufferEnterSignal(buffer);
    SetText(*signal, "%s", text.c_str());
    return signal;
}

// The fixed text "x" and value 1 come back as the tail ", x, 1" of each cycle-time line. The
// sub-second part counts milliseconds: from (1000, 255) to (1001, 5) is 750.
CycleTimeSignal* Cycle(uint32_t seconds, uint32_t subSecond)
{
    auto* signal = new CycleTimeSignal();
    signal->setText("x", 1);
    signal->setTimeStamp(seconds, subSecond);
    return signal;
}

class DiagProcessFlowTest : public ::testing::Test
{
protected:
    // Returns the whole file below FLASH, or an empty string while it does not exist, so it can be
    // polled before the first write. Binary mode keeps the line ends as written, which the exact
    // comparisons need.
    std::string File(const std::string& path) const
    {
        std::ifstream in(root.Host("FLASH/" + path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Both members outlive the cores, which are locals of the test bodies: a core can still write
    // files and report panics while it is being destroyed.
    FileSystemTestRoot root;
    PanicRecorder panics;
};

TEST_F(DiagProcessFlowTest, WhatIsSentBeforeTheStartIsAppliedAfterItInSendOrder)
{
    DiagProcessTestCore<DynamicDiagProcess> core;
    // Entries and counter additions are mixed on purpose, so that both targets show the send
    // order. The entry for UNKNOWN has no buffer; it is dropped without a panic, as the last check
    // of the test confirms.
    core.Send({Buffer("B"), Counter("C"), Entry("B", "one"), new CounterSignal("C", 2), Entry("B", "two"),
               Entry("UNKNOWN", "lost"), new CounterSignal("C", 3)});
    EXPECT_EQ((Numbers{0, 0, 0}), core.Read("C")) << "a read is answered at once, before the start";
    core.Init(1, 5);
    EXPECT_EQ((Numbers{0, 0, 0}), core.Read("C")) << "the registration is taken, the additions still wait";
    core.Init(6, 6);
    EXPECT_EQ((Lines{"one", "two"}), core.Lines("B"));
    // The first number is the value that a preset changes, the second the running total. 2 + 3
    // gives 5 in both; the preset to 1 below moves only the first, leaving 1 and 5.
    EXPECT_EQ((Numbers{5, 5, 0}), core.Read("C"));
    core.Send({Entry("B", "three"), new CounterPresetSignal("C", 1)});
    EXPECT_EQ((Lines{"one", "two", "three"}), core.Lines("B"));
    EXPECT_EQ((Numbers{1, 5, 0}), core.Read("C"));
    // A name that was never registered reads as three zeros too, so zeros alone do not prove that
    // a counter exists.
    EXPECT_EQ((Numbers{0, 0, 0}), core.Read("NONE"));
    EXPECT_TRUE(panics.Texts().empty());
}

// The end of the program returns once each diagnosis process has applied what was sent to it before and
// its flash process has written the lines handed on to it: nothing of that is left to come afterwards.
TEST_F(DiagProcessFlowTest, TheEndOfTheProgramFindsEveryEntrySentBeforeItAppliedAndWritten)
{
    constexpr int ENTRIES = 40;
    DiagProcessTestCore<DynamicDiagProcess> core;
    // Both buffers hold exactly as many lines as are sent to each, so no line is pushed out and a
    // count of 40 proves that none was lost.
    core.Send({Buffer("R", DIAG_RAM, ENTRIES), Buffer("F", DIAG_FLASH, ENTRIES)});
    core.Init(1, 6);
    std::vector<SigBase*> entries;
    for (int entry = 0; entry < ENTRIES; ++entry)
        for (const char* buffer : {"R", "F"})
            entries.push_back(Entry(buffer, "entry " + std::to_string(entry)));
    core.Send(entries);
    // Called straight after the send, without settling first: the shutdown itself has to wait for
    // the 80 queued entries and the file. The checks below depend on it, hence the ASSERT.
    ASSERT_TRUE(DiagProcess::shutDownAll(60000));
    // The process has ended but its object still exists, so the buffer is looked up and copied
    // directly under its lock.
    BufDesc* ram = core.process->findBuffer("R");
    ASSERT_NE(nullptr, ram);
    std::deque<std::string> lines;
    {
        MutexLock guard(ram->lock());
        ram->copyEntries(lines);
    }
    ASSERT_EQ(static_cast<size_t>(ENTRIES), lines.size());
    EXPECT_EQ("entry 39", lines.back());
    const std::string file = File("Diag/Buf/FF");
    // The last line shows that the newest entry was written, the count of line ends that all 40
    // were. Each line carries something before the text, so only its end is compared.
    EXPECT_TRUE(file.ends_with(", entry 39\n")) << file;
    EXPECT_EQ(ENTRIES, std::count(file.begin(), file.end(), '\n')) << file;
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(DiagProcessFlowTest, TheFirstRegistrationOfANameWinsAndALateOnePanics)
{
    DiagProcessTestCore<DynamicDiagProcess> core;
    // The second X differs from the first in both kind and size, so the checks below can tell
    // which one won: RAM with 2 lines, not NVRAM with 9.
    core.Send({Buffer("X", DIAG_RAM, 2), Buffer("X", DIAG_NVRAM, 9), Buffer("ODD", 7)});
    core.Init(1, 4);
    // Phase 4 has already run, so this registration comes too late and panics.
    core.Send({Buffer("LATE")});
    core.Init(5, 6);
    core.Settle();
    ASSERT_NE(nullptr, core.process->findBuffer("X"));
    EXPECT_EQ(DIAG_RAM, core.process->findBuffer("X")->getKind());
    EXPECT_EQ(2, core.process->findBuffer("X")->getEntryCount());
    EXPECT_EQ(nullptr, core.process->findBuffer("ODD")) << "an unknown storage kind registers nothing";
    EXPECT_EQ(nullptr, core.process->findBuffer("LATE"));
    // Exactly one panic is expected, the one for LATE. The duplicate X and the unknown kind of ODD
    // are ignored silently.
    EXPECT_EQ(Lines{"Registration not allowed here"}, panics.Texts());
}

TEST_F(DiagProcessFlowTest, ACollectionCopiesTheNewestLinesOfEachSourceWithAMarker)
{
    DiagProcessTestCore<DynamicDiagProcess> core;
    core.Send({Buffer("SRC"), Buffer("TGT", DIAG_RAM, 20)});
    core.Init(1, 6);
    for (const char* text : {"1", "2", "3", "4", "5"})
        core.Send({Entry("SRC", text)});
    // Covers a normal count, zero, a missing source and a negative count. Three lines of SRC are
    // copied and followed by its marker; the counts 0 and -1 copy nothing but still leave a
    // marker; MISSING leaves neither lines nor marker. That makes three lines and three markers.
    auto* collection = new BufferCollectionSignal("TGT", {{"SRC", 3}, {"SRC", 0}, {"MISSING", 2}, {"SRC", -1}});
    collection->setTimeStamp(77, 0);
    core.Send({collection});
    EXPECT_EQ((Lines{"3", "4", "5", "SRC - 77", "SRC - 77", "SRC - 77"}), core.Lines("TGT"));
    // Source and target are the same buffer. Its two newest lines, both "SRC - 77", are taken
    // before anything is added, then the marker "TGT - 78" follows: 6 + 2 + 1 = 9 lines.
    auto* self = new BufferCollectionSignal("TGT", {{"TGT", 2}});
    self->setTimeStamp(78, 0);
    core.Send({self});
    EXPECT_EQ((Lines{"3", "4", "5", "SRC - 77", "SRC - 77", "SRC - 77", "SRC - 77", "SRC - 77", "TGT - 78"}),
              core.Lines("TGT"))
        << "a collection of itself copies the lines it had before";
}

TEST_F(DiagProcessFlowTest, ACollectionHandleFeedsItsBufferThroughTheProcess)
{
    DiagProcessTestCore<DynamicDiagProcess> core;
    std::unique_ptr<DiagCollection> collection;
    core.Send({Buffer("SRC")});
    // The handle is made through the core and before Init, because creating it registers the
    // buffer COL and registrations are refused later in the start.
    core.Run([&] {
        collection = std::make_unique<DiagCollection>("COL", DIAG_RAM, 10, 40);
        collection->addItem({"SRC", 2});
    });
    core.Init(1, 6);
    core.Send({Entry("SRC", "a"), Entry("SRC", "b"), Entry("SRC", "c")});
    core.Run([&] { collection->enterList(); });
    const Lines lines = core.Lines("COL");
    ASSERT_EQ(3u, lines.size());
    // With a count of 2, the oldest entry "a" is left out. The marker takes its time from the
    // running clock, so only its beginning can be compared.
    EXPECT_EQ((Lines{"b", "c"}), Lines(lines.begin(), lines.begin() + 2));
    EXPECT_TRUE(lines[2].starts_with("SRC - ")) << lines[2];
    // Released through the core like the other uses of the handle, instead of by the end of the
    // test body.
    core.Run([&] { collection.reset(); });
}

TEST_F(DiagProcessFlowTest, CycleTimesCountFromTheFirstEntryAndAClearStartsAfresh)
{
    DiagProcessTestCore<DynamicDiagProcess> core;
    core.Send({new BufferRegisterSignal("CYTI", "%s", DIAG_RAM, 60, DIAG_TS_NONE, 40, "")});
    core.Init(1, 6);
    // Each line starts with the milliseconds since the previous entry and since the first one. The
    // last entry is 1002.000 - 1001.005 = 995 after its predecessor and 1002.000 - 1000.005 = 1995
    // after the first.
    core.Send({Cycle(1000, 5), Cycle(1000, 255), Cycle(1001, 5), Cycle(1002, 0)});
    EXPECT_EQ((Lines{"0, 0, x, 1", "250, 250, x, 1", "750, 1000, x, 1", "995, 1995, x, 1"}), core.Lines("CYTI"));
    // The clear must forget both reference times. If they were kept, this entry would show 998009
    // and 1000004 instead of two zeros.
    core.Send({new BufferClearSignal("CYTI"), Cycle(2000, 9)});
    EXPECT_EQ((Lines{"0, 0, x, 1"}), core.Lines("CYTI"));
}

TEST_F(DiagProcessFlowTest, ArraysHeadersAndAxesReachTheirBuffer)
{
    DiagProcessTestCore<DynamicDiagProcess> core;
    core.Send({new BufferRegisterSignal("V", "%d", DIAG_RAM, 3, DIAG_TS_NONE, 4, "")});
    core.Init(1, 6);
    const int32_t values[] = {4, 5};
    // C++ has no arrays of size zero, so one unused element stands here and the length 0 is passed
    // in the signal.
    const int64_t none[] = {0};
    // The buffer info reports the axis by its address, not as a copy of the text, so the array is
    // static and outlives the signal.
    static const char axis[] = "axis";
    core.Send({new BufferArraySignal("V", values, 2), new BufferHeaderSignal("V", "col1, col2"),
               new BufferAxisSignal("V", axis, 4)});
    EXPECT_EQ((Lines{"4", "5"}), core.Lines("V"));
    DiagBufInfo info;
    BufDesc* buffer = core.process->findBuffer("V");
    {
        MutexLock guard(buffer->lock());
        buffer->getInfo(info);
    }
    EXPECT_EQ("col1, col2", info.infoText);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(axis), info.axisReference);
    EXPECT_EQ(4, info.axisLength);
    EXPECT_EQ(1, info.axisFlag);
    core.Send({new BufferArraySignal("V", none, 0)});
    EXPECT_TRUE(core.Lines("V").empty()) << "a 64-bit array of none empties the buffer";
}

TEST_F(DiagProcessFlowTest, TheFlashCountersAreRestoredFromWholeLinesAndTheFileIsWrittenAnew)
{
    const std::string longName(40, 'L');
    // Must be in place before the start reads it. A file line holds name, total, value, while Read
    // gives value before total: "X,100,7" reads as 7, 100. The first line also ends in a carriage
    // return, which must not spoil its last number.
    root.Write("FLASH/Diag/Cnt", "X,100,7\r\nbroken line\nY,1x,2\n" + longName + ",123456789,5\nGONE,1,1\n");
    DiagProcessTestCore<DynamicDiagProcess> core;
    core.Send({Counter("X", DIAG_FLASH), Counter(longName, DIAG_FLASH), Counter("Y", DIAG_FLASH)});
    core.Init(1, 6);
    EXPECT_EQ((Numbers{7, 100, 0}), core.Read("X"));
    EXPECT_EQ((Numbers{5, 123456789, 0}), core.Read(longName)) << "a line longer than 31 characters is read whole";
    EXPECT_EQ((Numbers{0, 0, 0}), core.Read("Y")) << "a line with a bad number is skipped";
    // The new file is in name order and lists the registered counters only: Y appears with zeros,
    // while GONE and the broken line have disappeared.
    const std::string expected = longName + ",123456789,5\nX,100,7\nY,0,0\n";
    // The file is written asynchronously to the test, so it is polled until it matches.
    EXPECT_TRUE(WaitUntil([&] { return File("Diag/Cnt") == expected; })) << File("Diag/Cnt");
    // The addition makes X 8 with a total of 101, then the preset sets only the total to 5, which
    // gives "X,5,8".
    core.Send({new CounterSignal("X", 1), new CounterPresetTotalSignal("X", 5)});
    EXPECT_TRUE(WaitUntil([&] { return File("Diag/Cnt") == longName + ",123456789,5\nX,5,8\nY,0,0\n"; }))
        << "a preset of a FLASH counter saves the file";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(DiagProcessFlowTest, TagCountersRegisterForTheirTagAndReloadOnItsEvents)
{
    // Builds a 12-byte tag record of three 32-bit numbers, total first, lowest byte first: 40
    // becomes 28 00 00 00 in hex. The cast to unsigned makes the shift independent of the sign.
    const auto record = [](int32_t total, int32_t value) {
        std::vector<uint8_t> bytes;
        for (int32_t number : {total, value, 0})
            for (int index = 0; index < 4; ++index)
                bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(number) >> (8 * index)));
        return bytes;
    };
    FakeTagHandler tags({"VALVE"});
    tags.Put("VALVE", "SC", 5, record(40, 4));
    DiagProcessTestCore<DynamicDiagProcess> core;
    core.Send({new CounterRegisterSignal("SW", DIAG_TAG, 0, 0, 0, "VALVE", "SC", 10),
               new BufferRegisterSignal("TB", "%s", DIAG_TAG, 3, DIAG_TS_NONE, 8, "")});
    core.Init(1, 6);
    EXPECT_EQ(std::vector<int32_t>{core.process->GetPid()}, tags.Clients());
    EXPECT_EQ((Numbers{4, 40, 0}), core.Read("SW"));
    // The tag now holds new numbers, but the counter must keep 4 and 40 until a read event for its
    // own tag arrives. Neither an event of another tag nor an error event of VALVE may reload it.
    tags.Put("VALVE", "SC", 5, record(90, 9));
    auto* other = new TagEventSig("OTHER");
    other->setEvent(TagEventSig::EVENT_READ);
    auto* notRead = new TagEventSig("VALVE");
    notRead->setEvent(TagEventSig::EVENT_ERROR);
    core.Send({other, notRead});
    EXPECT_EQ((Numbers{4, 40, 0}), core.Read("SW"));
    auto* read = new TagEventSig("VALVE");
    read->setEvent(TagEventSig::EVENT_READ);
    core.Send({read});
    EXPECT_EQ((Numbers{9, 90, 0}), core.Read("SW"));
    // The refused tag buffer leaves no object behind and accounts for the only panic; SW is not
    // affected by it.
    EXPECT_EQ(nullptr, core.process->findBuffer("TB"));
    EXPECT_EQ(Lines{"no tag name given"}, panics.Texts());
}

TEST_F(DiagProcessFlowTest, TheStartInitialisesCountersThenBuffersInReverseNameOrderThenPreparesThemSo)
{
    FakeTagHandler tags({"CT", "TA", "TB"});
    DiagProcessTestCore<DynamicDiagProcess> core;
    core.Send({new BufferRegisterSignal("A", "%s", DIAG_TAG, 2, DIAG_TS_NONE, 4, "TA"),
               new BufferRegisterSignal("B", "%s", DIAG_TAG, 2, DIAG_TS_NONE, 4, "TB"),
               new CounterRegisterSignal("C", DIAG_TAG, 0, 0, 0, "CT", "SC", 10)});
    core.Init(1, 5);
    // Marks how many requests the earlier phases made, so that only those of phase 6 are compared.
    const size_t subscribed = tags.Requests().size();
    core.Init(6, 6);
    const Lines all = tags.Requests();
    const Lines start(all.begin() + static_cast<std::ptrdiff_t>(subscribed), all.end());
    // Two passes are visible: first one ACT for each tag, then the preparation of each in the same
    // order. The counter's tag CT comes first, then TB of buffer B before TA of buffer A. Buffers
    // end with a SET, the counter with a GET.
    EXPECT_EQ((Lines{"ACT CT", "ACT TB", "ACT TA", "STAT CT", "FIELDS CT", "GET CT", "STAT TB", "GET TB", "SET TB",
                     "STAT TA", "GET TA", "SET TA"}),
              start);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(DiagProcessFlowTest, TheDynamicCoreListsItsOwnAndTheStaticCoresBuffersInNameOrder)
{
    DiagProcessTestCore<StaticDiagProcess> staticCore("DiagStatic", 2);
    // AB is registered in both cores with different sizes, 5 lines here and 3 in the module, so
    // the listing shows whose buffer is used.
    staticCore.Send({Buffer("SB", DIAG_RAM, 10, DIAG_TS_SECONDS), Buffer("AB")});
    staticCore.Init(1, 6);
    staticCore.Send({Entry("SB", "from static")});
    DiagProcessTestCore<DynamicDiagProcess> module("DiagModule", 4);
    module.Send({Buffer("LS", DIAG_RAM, 200), Buffer("AB", DIAG_RAM, 3), Buffer("MB", DIAG_RAM, 2, DIAG_TS_MILLISECONDS)});
    module.Init(1, 6);
    // Besides the test's buffers, the processes' own ones registered by their handles: the static core's
    // instruction logs and the module's listing, counter and cycle-time buffers.
    EXPECT_EQ((Lines{"AB, 0, 3", "CNT, 0, 200", "CYTI, 1, 60", "IINS, 1, 100", "INST, 1, 10", "LS, 0, 200", "MB, 1, 2",
                     "REPL, 1, 20", "SB, 1, 10"}),
              module.Lines("LS"));
    EXPECT_EQ(Lines{"0, from static"}, module.Lines("SB")) << "the static core's buffer is read through the module";
    // An entry sent to the module for a name it does not own ends up in the static core's buffer,
    // behind the line already there.
    module.Send({Entry("SB", "from module")});
    EXPECT_EQ((Lines{"0, from static", "0, from module"}), module.Lines("SB"));
    EXPECT_EQ(3, module.process->findBuffer("AB")->getEntryCount()) << "the own buffer of a name stays";
    // The module goes first, since it reads and writes buffers of the static core.
    module.Stop();
    staticCore.Stop();
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace

namespace
{
// The input units of the dynamic cores hold the static core's instruction logs: a log they hold stays
// after the static core has stopped, and goes with its last holder.
TEST_F(DiagProcessFlowTest, TheInstructionLogsLiveUntilTheirLastHolderLetsThemGo)
{
    // The shared pointers play the part of the input units; the weak ones observe the logs without
    // keeping them alive.
    std::shared_ptr<DiagBuffer> held[3];
    std::weak_ptr<DiagBuffer> watched[3];
    {
        DiagProcessTestCore<StaticDiagProcess> staticCore("DiagStatic", 2);
        staticCore.Init(1, 6);
        held[0] = StaticDiagProcess::instructionBuffer();
        held[1] = StaticDiagProcess::filteredInstructionBuffer();
        held[2] = StaticDiagProcess::rejectionBuffer();
        staticCore.Stop();
        EXPECT_EQ(nullptr, StaticDiagProcess::instructionBuffer()) << "the static core no longer gives them out";
        EXPECT_EQ(nullptr, StaticDiagProcess::filteredInstructionBuffer());
        EXPECT_EQ(nullptr, StaticDiagProcess::rejectionBuffer());
    }
    const char* const names[] = {"INST", "IINS", "REPL"};
    for (int log = 0; log < 3; ++log)
    {
        ASSERT_NE(nullptr, held[log]) << names[log];
        EXPECT_EQ(names[log], held[log]->getName());
        // An input unit's late entry after the static core's end goes nowhere, and harms nothing.
        held[log]->enter(nullptr, "CORE", 1, "IDN?");
        // The weak pointer is taken before the reset, so that it can show whether another owner is
        // left. If any were, the log would not expire here.
        watched[log] = held[log];
        held[log].reset();
        EXPECT_TRUE(watched[log].expired()) << names[log] << " goes with its last holder";
    }
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
