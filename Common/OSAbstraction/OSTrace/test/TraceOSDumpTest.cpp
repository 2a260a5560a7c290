/*
 * Checks the OSTrace recording and the dumps printed from it. Tests fill a TraceOSArea through
 * TraceOS calls or by writing its fields, then many run a trace command in a test block and search
 * the resulting text. The recording is started by a reset that works once per program run, so the
 * fixture's tests share one area and clear it, save it or count from its present state. Tests that
 * need a fresh reset run in a child process.
 */
#include "OSUtilProcessInfo.h"
#include "SigFast.h"
#include "SignalHandle.h"
#include "TickSignal.h"
#include "TraceForced.h"
#include "TraceOS.h"
#include "TraceOSArea.h"
#include "TraceShell.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// The dumps end with a success line that quotes the usage text in full, so these strings must
// match the registered texts character by character.
const char* const OSTRACE_USAGE = "OS_GetOSTrace( int showActRun=0 ) - get OSTrace 'oslog'";
const char* const OTHERS_USAGE =
    "OS_GetOSTraceOthers( int showActRun=0 ) - get other OSTraces like 'ospri', 'ossig', 'osstats' etc.";

class TraceOSDumpTest : public ::testing::Test
{
protected:
    // The pause is static state: it is set to 0 for these tests, and the destructor puts the
    // default back.
    TraceOSDumpTest() { TraceOS::SetAnalyzePause(0); }
    ~TraceOSDumpTest() override { TraceOS::SetAnalyzePause(TraceOS::ANALYZE_PAUSE_MS); }

    // The forced lines of a trace command, without its echo line.
    std::vector<std::string> Run(const std::string& command)
    {
        std::vector<std::string> lines = block.Command(command);
        // Erasing from an empty vector is undefined, so a command without output gives an empty
        // list.
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }

    // Every text line of the dump, split at the line feeds of the trace lines.
    std::string Text(const std::string& command)
    {
        // The pieces are joined without a separator, so a search can run across the border of two
        // trace lines, and positions in the text show the order of the sections.
        std::string text;
        for (const std::string& line : Run(command))
            text += line;
        return text;
    }

    // The actual area, started once for the whole program run.
    static TraceOSArea& StartedArea()
    {
        // Only the first reset in a program run has an effect. Later calls leave the area as it
        // is, so a test may find entries of earlier tests in it.
        TraceOS::Reset(false);
        return TraceOSArea::Actual();
    }

    // Members are built in the order of declaration and destroyed in reverse, so the server exists
    // for the whole life of the block.
    TraceServerFixture server;
    TraceTestBlock block{"OSDumpBlock"};
};
} // namespace

// The library's own trace functions are registered before main and listed by their usage text.
TEST_F(TraceOSDumpTest, LibraryFunctionsAreListed)
{
    // at() throws if the command gave no line, which fails the test instead of reading past the
    // end.
    const std::string listing = Run("flist OS_GetOSTrace*").at(0);
    EXPECT_NE(std::string::npos, listing.find(" OS_GetOSTrace( int showActRun=0 ) - get OSTrace 'oslog'\n"));
    EXPECT_NE(std::string::npos, listing.find(" OS_GetOSTraceOthers( int showActRun=0 ) - get other OSTraces like "
                                              "'ospri', 'ossig', 'osstats' etc.\n"));
}

// Without an argument, or with 0, the commands show the last session. That area has no magic
// number here, so each table prints its heading and the refusal instead of its content.
TEST_F(TraceOSDumpTest, LastSessionWithoutDataSaysSo)
{
    EXPECT_EQ((std::vector<std::string>{"oslog ", "\n--- OS DebugLog of LAST SESSION\nwrong magic number! no data.",
                                        "Successfully executed '" + std::string(OSTRACE_USAGE) + "'\n"}),
              Run("call OS_GetOSTrace()"));
    EXPECT_EQ((std::vector<std::string>{"osstats", "\n--- OS Stats of LAST SESSION\nwrong magic number! no data.",
                                        "ossig", "\n--- Signal Counter list of LAST SESSION\nwrong magic number! no data.",
                                        "ospri", "\n--- Active priorities list of LAST SESSION\nwrong magic number! no data.",
                                        "osproc", "\n--- OS osproc table of LAST SESSION\nwrong magic number! no data.",
                                        "Successfully executed '" + std::string(OTHERS_USAGE) + "'\n"}),
              Run("call OS_GetOSTraceOthers(0)"));
}

TEST_F(TraceOSDumpTest, ErrorsKeepTheFirstAndTheLastTen)
{
    TraceOSArea& area = StartedArea();
    // Other tests of the program may have logged errors already: start from empty error tables.
    area.firstErrorCount = 0;
    area.lastErrorPosition = 0;
    std::memset(area.firstErrors, 0, sizeof(area.firstErrors));
    std::memset(area.lastErrors, 0, sizeof(area.lastErrors));
    TraceOS::SetSwitch(true);
    // Logged from inside the block, since each entry records the block and the name of the running
    // process, both checked below.
    block.Run([] {
        for (uint32_t code = 1; code <= 11; ++code)
            TraceOS::LogError(code, code * 16, 7);
    });
    TraceOS::SetSwitch(false);
    // The counter goes on to 11 although the table of first errors is full after code 10. The
    // table of last errors is a ring of ten: code 11 overwrites code 1 at index 0, which leaves
    // code 2 at index 1 as the oldest.
    EXPECT_EQ(11u, area.firstErrorCount);
    EXPECT_EQ(1u, area.firstErrors[0].code);
    EXPECT_EQ(10u, area.firstErrors[9].code);
    EXPECT_EQ(11u, area.lastErrors[0].code);
    EXPECT_EQ(2u, area.lastErrors[1].code);
    EXPECT_EQ(block.block, area.lastErrors[0].block);
    EXPECT_STREQ("TraceTestRunner", area.lastErrors[0].processName);

    const std::string text = Text("call OS_GetOSTrace(1)");
    const size_t first = text.find("\n-- first errors: ------------------------\n");
    const size_t last = text.find("\n-- last errors: -------------------------\n");
    ASSERT_NE(std::string::npos, first);
    ASSERT_NE(std::string::npos, last);
    EXPECT_NE(std::string::npos, text.find("ERROR code:1(=0x1) extra1:16(=0x10) extra2:7(=0x7) TraceTestRunner", first));
    // find gives the first hit from the start of the first table. Code 10 must come before the
    // second heading, and code 11 after it, which shows that the first table does not contain it.
    EXPECT_LT(text.find("ERROR code:10(=0xA)", first), last);
    EXPECT_GT(text.find("ERROR code:11(=0xB)", first), last);
    // The last errors, oldest first: 2 ... 11.
    EXPECT_LT(text.find("ERROR code:2(=0x2)", last), text.find("ERROR code:11(=0xB)", last));
    // The event log holds the same error in a form of its own, with blanks around the numbers. For
    // code 11 the first extra value is 11 * 16 = 176, or 0xB0.
    EXPECT_NE(std::string::npos, text.find(" EE ERROR code: 11 (=0xB) - extra1: 176 (=0xB0) - extra2: 7 (=0x7)"));
    EXPECT_EQ(0u, text.find("oslog 1\n--- OS DebugLog of ACTUAL SESSION\n"));
    EXPECT_NE(std::string::npos, text.find("\n--- end OS DebugLog of ACTUAL SESSION"));
}

TEST_F(TraceOSDumpTest, EventsOutOfTimeOrderAreFlagged)
{
    TraceOSArea& area = StartedArea();
    // The whole area is copied and put back after the dump, because the test replaces the event
    // log with two entries made by hand.
    const TraceOSArea saved = area;
    std::memset(area.eventLog, 0, sizeof(area.eventLog));
    area.eventPosition = 2;
    // The first two numbers print as one time, the second padded to three digits: 5000 and 10
    // become 5000.010. The next entry, at 4000.020, is earlier than the one before it, so its line
    // gets a '!' and the dump reports one time-order error.
    area.eventLog[0] = {5000, 10, 7, {1, 2, 3}, 0};
    area.eventLog[1] = {4000, 20, 7, {4, 5, 6}, 0};
    const std::string text = Text("call OS_GetOSTrace(1)");
    area = saved;
    EXPECT_NE(std::string::npos, text.find("\n      5000.010 0x00000000 EE ERROR code: 1 (=0x1)"));
    EXPECT_NE(std::string::npos, text.find("\n      4000.020!0x00000000 EE ERROR code: 4 (=0x4)"));
    EXPECT_NE(std::string::npos, text.find("CAUTION: found 1 time-order errors in this capture!"));
}

TEST_F(TraceOSDumpTest, TickSignalEntriesAtEveryHundred)
{
    TraceOSArea& area = StartedArea();
    // Entries of earlier tests stay in the table, so the new ones are looked up from this position
    // on.
    const uint32_t position = area.tickPosition;
    // With the last seen hundred at 0, reaching 100 counts as new whatever ran before.
    area.lastTickHundreds = 0;
    TraceOS::SetSwitch(true);
    std::vector<SignalHandle<TickSignal>> ticks;
    const int32_t base = TraceOS::GetLiveCount(TickSignal::classId());
    // Adds tick signals until the live count, including those alive before the test, reaches the
    // target, then runs the check once.
    auto growTo = [&](int32_t count) {
        while (base + static_cast<int32_t>(ticks.size()) < count)
            ticks.emplace_back(new TickSignal());
        TraceOS::CheckTickSignals();
    };
    // 99 is below the first hundred and writes nothing, 100 writes an entry, 150 is still in the
    // same hundred, and 200 writes the second. The table therefore grows by two.
    for (int32_t count : {99, 100, 150, 200})
        growTo(count);
    TraceOS::SetSwitch(false);
    ASSERT_EQ(position + 2, area.tickPosition);
    EXPECT_EQ(100, area.ticks[position].count);
    EXPECT_EQ(200, area.ticks[position + 1].count);
    ticks.clear();
}

TEST_F(TraceOSDumpTest, EventLogWrapsAfterTenThousand)
{
    TraceOSArea& area = StartedArea();
    area.eventPosition = 0;
    TraceOS::SetSwitch(true);
    // The loop includes its upper bound and so logs one entry more than the log holds. The last
    // one lands on index 0 and leaves the position at 1, while index 1 still holds number 1 from
    // the first round.
    for (uint32_t number = 0; number <= TraceOS::EVENT_LOG_SIZE; ++number)
        TraceOS::LogIrq(number);
    TraceOS::SetSwitch(false);
    EXPECT_EQ(1u, area.eventPosition);
    EXPECT_EQ(TraceOS::EVENT_LOG_SIZE, area.eventLog[0].values[0]);
    EXPECT_EQ(1u, area.eventLog[1].values[0]);
}

TEST_F(TraceOSDumpTest, StartRunsTheSamplingProcessesUntilStopped)
{
    TraceOSArea& area = StartedArea();
    // The test's block serves as shell block while the sampling processes run, and is set back to
    // 0 at the end.
    TraceShell::SetShellBlock(block.block);
    TraceOS::Start(true);
    EXPECT_TRUE(TraceOS::GetSwitch());
    EXPECT_EQ(1, TraceOS::GetDebugCounter());
    // The sampling processes write the area at the same time, so each look at the position and its
    // sample is taken under the sampling lock. A nonzero time shows that a sample has been written
    // there.
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::recursive_mutex> sampling(TraceOSArea::SamplingLock());
        return area.samples[area.samplePosition].ms != 0;
    }));
    // Stopping also turns the statistics off and brings the debug counter back to 0.
    TraceOS::Start(false);
    EXPECT_FALSE(TraceOS::GetSwitch());
    EXPECT_EQ(0, TraceOS::GetDebugCounter());
    TraceShell::SetShellBlock(0);
}

// The counts of the signal classes and the sends are kept in the area that the dumps print.
TEST_F(TraceOSDumpTest, CountsAndSendsAreRecordedInTheDumpedArea)
{
    TraceOSArea& area = StartedArea();
    TraceOS::SetSwitch(true);
    const int32_t before = area.liveCount[SigFast::CLASS_ID];
    SignalHandle<SigFast> fast(new SigFast());
    EXPECT_EQ(before + 1, area.liveCount[SigFast::CLASS_ID]);
    EXPECT_EQ(area.liveCount[SigFast::CLASS_ID], TraceOS::GetLiveCount(SigFast::CLASS_ID));
    TraceOS::LogSend(fast.get(), 0x123);
    TraceOS::SetSwitch(false);
    // The position names the slot to be written next, so the newest event is one before it. Adding
    // the log size less one before the modulo avoids going below zero: at position 0 it gives the
    // last index.
    const TraceOSArea::Event& sent = area.eventLog[(area.eventPosition + TraceOS::EVENT_LOG_SIZE - 1) % TraceOS::EVENT_LOG_SIZE];
    EXPECT_EQ(1u, sent.kind);
    // 0x123 is 291 in decimal, the form in which the dump line searched for below shows the
    // receiver.
    EXPECT_EQ(0x123u, sent.values[1]);
    EXPECT_EQ(SigFast::CLASS_ID, sent.values[2]);

    const std::string text = Text("call OS_GetOSTraceOthers(1)");
    char counter[64];
    // The expected row is built from the area's own numbers, since signals of other tests may have
    // changed the count and the mark.
    std::snprintf(counter, sizeof(counter), "\n%4u %9d max=%d \n", static_cast<unsigned>(SigFast::CLASS_ID),
                  area.liveCount[SigFast::CLASS_ID], area.mostAlive[SigFast::CLASS_ID]);
    EXPECT_NE(std::string::npos, text.find(counter)) << counter;
    EXPECT_NE(std::string::npos, Text("call OS_GetOSTrace(1)").find(" -> 291                        | "))
        << "the send, with its receiver shown by pid";
    fast.reset();
}

// The reset saves the recording and starts a new one with empty counting tables. Runs in a child
// process, since a reset happens once per program run.
TEST(TraceOSResetDeathTest, ResetSavesTheAreaAndClearsTheCountingTables)
{
    // The signal and the queued count exist before the reset. Afterwards the actual area has the
    // magic number and empty counts, while the old live count is found in the last area, which has
    // no magic number because no session had been started. The count for the second pid must
    // survive the second reset, which a repeated clearing would have wiped.
    EXPECT_EXIT(
        {
            TraceOS::SetSwitch(true);
            SignalHandle<SigFast> fast(new SigFast());
            TraceOS::CountSignalQueued(0x7D000001);
            const int32_t live = TraceOS::GetLiveCount(SigFast::CLASS_ID);
            TraceOS::Reset(false);
            bool ok = TraceOSArea::Actual().HasMagic() && !TraceOSArea::Last().HasMagic();
            ok = ok && TraceOS::GetKnownPids() == 0 && TraceOS::GetLiveCount(SigFast::CLASS_ID) == 0;
            ok = ok && TraceOS::GetQueuedCount(0x7D000001) == 0;
            ok = ok && TraceOSArea::Last().liveCount[SigFast::CLASS_ID] == live;
            // A second reset changes nothing.
            TraceOS::CountSignalQueued(0x7D000002);
            TraceOS::Reset(false);
            ok = ok && TraceOS::GetQueuedCount(0x7D000002) == 1;
            TraceOS::SetSwitch(false);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// With more than 64 known pids, the pruning gives back the slot of the last known pid and of one
// further pid taken in turn from position 2, when they name no process; the last known slot moves
// into the freed middle position with its counts.
TEST(TraceOSResetDeathTest, PruningGivesBackSlotsOfEndedPids)
{
    // The 66 pids fill positions 0 to 65, and first + 64 is counted twice. The pruning drops first
    // + 65 at the end, then first + 2 at position 2, where first + 64 moves in with its count of
    // 2. That leaves 64 known pids, the limit at which the second call must do nothing, and first
    // + 3 keeps its count of 1.
    EXPECT_EXIT(
        {
            TraceOS::Reset(false);
            TraceOS::SetSwitch(true);
            const int32_t first = 0x7D000100;
            for (int32_t index = 0; index < 66; ++index)
                TraceOS::CountSignalQueued(first + index);
            TraceOS::CountSignalQueued(first + 64);
            TraceOS::PruneProcessSlots();
            bool ok = TraceOS::GetKnownPids() == 64;
            ok = ok && TraceOS::GetQueuedCount(first + 65) == 0 && TraceOS::GetQueuedCount(first + 2) == 0;
            ok = ok && TraceOS::GetQueuedCount(first + 64) == 2 && TraceOS::GetQueuedCount(first + 3) == 1;
            // At 64 known pids nothing more is pruned.
            TraceOS::PruneProcessSlots();
            ok = ok && TraceOS::GetKnownPids() == 64;
            TraceOS::SetSwitch(false);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A process seen by the scheduler gets its name, block, kind and priority at the next upkeep of the
// process table; the osproc table and the block table show them.
TEST_F(TraceOSDumpTest, ProcessTableShowsTheScheduledProcessesAndTheirBlocks)
{
    TraceOSArea& area = StartedArea();
    // Enters the pid in the process table; its name, block, kind and priority are filled in later.
    TraceOS::LogSwapIn(block.outPid);
    // The upkeep comes with the sampling, and the test counts on 64 calls being enough to reach
    // it.
    for (int call = 0; call < 64; ++call)
        TraceOS::SampleActivity();
    const TraceOSArea::Process* entry = nullptr;
    for (uint32_t index = 0; index < area.processesInUse; ++index)
        if (area.processes[index].pid == block.outPid)
            entry = &area.processes[index];
    ASSERT_NE(nullptr, entry);
    EXPECT_STREQ("TraceTestOutput", entry->name);
    EXPECT_EQ('p', entry->kind);
    // The index is checked with ASSERT because it is used to read the block table right below and
    // in the expected rows.
    ASSERT_LT(entry->blockIndex, TraceOSArea::BLOCK_ENTRIES);
    EXPECT_EQ(block.block, area.blocks[entry->blockIndex].block);

    const std::string text = Text("call OS_GetOSTraceOthers(1)");
    char row[128];
    // The row joins pid, name, block index, kind and priority as the dump prints them; a priority
    // of 5 would appear as p05. The priority is asked from the system, so the table must hold the
    // current value.
    std::snprintf(row, sizeof(row), " 0x%08X %-26s %d       0 p%02d\n", static_cast<unsigned>(block.outPid),
                  "TraceTestOutput", entry->blockIndex, OSUtil::GetProcessPriority(block.outPid));
    EXPECT_NE(std::string::npos, text.find(row)) << row;
    // The block table uses the same index as its row number, which ties the process row to its
    // block.
    std::snprintf(row, sizeof(row), "\n%3d 0x%08X %-26s\n", entry->blockIndex, static_cast<unsigned>(block.block),
                  area.blocks[entry->blockIndex].name);
    EXPECT_NE(std::string::npos, text.find(row)) << row;
    EXPECT_NE(std::string::npos, text.find("\n--- OS osproc table of ACTUAL SESSION\nddddebugVal: "));
}
