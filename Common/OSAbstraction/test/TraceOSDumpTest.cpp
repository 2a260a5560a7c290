/*
 * Tests the OS trace recording and its text dump. Most tests write to the actual recording area,
 * either through the TraceOS logging calls or directly into its fields, and then check the fields,
 * the dump text or both. The area is shared by the whole program run, so tests note start values,
 * set positions or restore a copy rather than expect an empty area. Recording is switched on only
 * around the calls under test.
 */
#include "TickSignal.h"
#include "TraceForced.h"
#include "TraceOS.h"
#include "TraceOSArea.h"
#include "TraceShell.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
const char* const OSTRACE_USAGE = "OS_GetOSTrace( int showActRun=0 ) - get OSTrace 'oslog'";
const char* const OTHERS_USAGE =
    "OS_GetOSTraceOthers( int showActRun=0 ) - get other OSTraces like 'ospri', 'ossig', 'osstats' etc.";

class TraceOSDumpTest : public ::testing::Test
{
protected:
    // The forced lines of a trace command, without its echo line.
    std::vector<std::string> Run(const std::string& command)
    {
        // Lines of an earlier command would otherwise come first, and the erase below would remove
        // one of them instead of the echo.
        block.output.Clear();
        block.Run([&] {
            TraceServer::ExecuteCommand(command);
            // Sent from the same process after the command, so its arrival as the last line marks
            // the end of the answer.
            TRACE_FORCE_STREAM("end of answer");
        });
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = block.Lines();
            return !lines.empty() && lines.back() == "end of answer";
        }));
        std::vector<std::string> lines = block.Lines();
        lines.pop_back();
        lines.erase(lines.begin());
        return lines;
    }

    // Every text line of the dump, split at the line feeds of the trace lines.
    std::string Text(const std::string& command)
    {
        // Joined without separators, because the trace lines bring their own line feeds: "oslog 1"
        // followed by "\n--- OS DebugLog" reads as two text lines.
        std::string text;
        for (const std::string& line : Run(command))
            text += line;
        return text;
    }

    // The actual area, started once for the whole program run.
    static TraceOSArea& StartedArea()
    {
        TraceOS::Reset(false);
        return TraceOSArea::Actual();
    }

    TraceServerFixture server;
    TraceTestBlock block{"OSDumpBlock"};
};
} // namespace

TEST_F(TraceOSDumpTest, LastSessionWithoutDataSaysSo)
{
    // Leaving out the argument means showActRun=0, which selects the last session; the tests that
    // pass 1 get the actual one.
    EXPECT_EQ((std::vector<std::string>{"oslog ", "\n--- OS DebugLog of LAST SESSION\nwrong magic number! no data.",
                                        "Successfully executed '" + std::string(OSTRACE_USAGE) + "'\n"}),
              Run("call OS_GetOSTrace()"));
    // Each of the four sections gives its name and then a text of its own, and one closing line
    // confirms the whole call.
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
    const uint32_t firstCount = area.firstErrorCount;
    TraceOS::SetSwitch(true);
    // Logged from a process of the test block, so that the entries carry a known block and the
    // process name "TraceTestRunner".
    block.Run([] {
        for (uint32_t code = 1; code <= 11; ++code)
            TraceOS::LogError(code, code * 16, 7);
    });
    TraceOS::SetSwitch(false);
    // A failing ASSERT leaves the test at once, so this one waits until the switch is off again.
    ASSERT_EQ(0u, firstCount) << "the first errors are kept once per program run";
    // The counter goes on past the ten stored entries: it reads 11 while firstErrors ends with
    // code 10.
    EXPECT_EQ(11u, area.firstErrorCount);
    EXPECT_EQ(1u, area.firstErrors[0].code);
    EXPECT_EQ(10u, area.firstErrors[9].code);
    // The last errors form a ring of ten in which code n goes to index (n - 1) % 10. Code 11
    // therefore replaces code 1 at index 0, and index 1 still holds code 2, now the oldest.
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
    EXPECT_LT(text.find("ERROR code:10(=0xA)", first), last);
    // Searching from the first heading and landing behind the second proves that code 11 is
    // missing from the first errors.
    EXPECT_GT(text.find("ERROR code:11(=0xB)", first), last);
    // The last errors, oldest first: 2 ... 11.
    EXPECT_LT(text.find("ERROR code:2(=0x2)", last), text.find("ERROR code:11(=0xB)", last));
    // The same error also appears as an event of the log; extra1 is 11 * 16 = 176.
    EXPECT_NE(std::string::npos, text.find(" EE ERROR code: 11 (=0xB) - extra1: 176 (=0xB0) - extra2: 7 (=0x7)"));
    EXPECT_EQ(0u, text.find("oslog 1\n--- OS DebugLog of ACTUAL SESSION\n"));
    EXPECT_NE(std::string::npos, text.find("\n--- end OS DebugLog of ACTUAL SESSION"));
}

TEST_F(TraceOSDumpTest, EventsOutOfTimeOrderAreFlagged)
{
    TraceOSArea& area = StartedArea();
    // The whole area is copied, so that the made-up events and the changed position do not stay
    // behind for other tests.
    const TraceOSArea saved = area;
    std::memset(area.eventLog, 0, sizeof(area.eventLog));
    area.eventPosition = 2;
    area.eventLog[0] = {5000, 10, 7, {1, 2, 3}, 0};
    // The second event is 1000 ms earlier than the first. The dump must mark it with "!" after the
    // time, as in 4000.020!, and count one time-order error.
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
    const uint32_t position = area.tickPosition;
    // Forgets the hundreds already reported, so that reaching 100 counts as new.
    area.lastTickHundreds = 0;
    // Must come before the ticks are created, since instances are counted only while the switch is
    // on.
    TraceOS::SetSwitch(true);
    std::vector<std::unique_ptr<TickSignal>> ticks;
    const int32_t base = TraceOS::GetLiveCount(TickSignal::classId());
    auto growTo = [&](int32_t count) {
        // Ticks already counted are included through base, so only the difference to the wanted
        // count is created.
        while (base + static_cast<int32_t>(ticks.size()) < count)
            ticks.push_back(std::make_unique<TickSignal>());
        TraceOS::CheckTickSignals();
    };
    // 99 is below the first hundred and 150 lies within one already recorded, so only 100 and 200
    // add an entry.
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
    // Starting at 0 makes number n land in entry n until the log is full.
    area.eventPosition = 0;
    TraceOS::SetSwitch(true);
    // The bound is inclusive, so one entry more than the log holds is written. The last number
    // wraps to entry 0 and leaves the position at 1, while entry 1 keeps its first value.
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
    TraceShell::SetShellBlock(block.block);
    TraceOS::Start(true);
    EXPECT_TRUE(TraceOS::GetSwitch());
    EXPECT_EQ(1, TraceOS::GetDebugCounter());
    // A time other than 0 at the current position shows that a sample has been written.
    EXPECT_TRUE(WaitUntil([&] { return area.samples[area.samplePosition].ms != 0; }));
    TraceOS::Start(false);
    EXPECT_FALSE(TraceOS::GetSwitch());
    EXPECT_EQ(0, TraceOS::GetDebugCounter());
    // The block is killed together with the fixture, so the shell must not go on pointing to it.
    TraceShell::SetShellBlock(0);
}
