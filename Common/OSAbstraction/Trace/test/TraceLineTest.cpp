/*
 * Traces lines from test blocks and compares the text that arrives at each block's outputs, or at
 * whatever takes their place: a forced-line receiver, an async receiver, the interrupt ring or the
 * debugger window. Most tests share lineScope and follow one path: set mask bits from inside a
 * block, trace from a block, then collect with LinesUntilMarker what came before a marker line.
 * Delivery runs through other processes, so a test waits for a marker, a line count or a condition
 * before it compares. The last tests change the output table while lines are traced and check that
 * a line which can't be delivered is counted and reported.
 */
#include "Assertion.h"
#include "AsyncTraceLines.h"
#include "SigTraceText.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "Trace.h"
#include "StderrMessages.h"
#include "TraceIntBuffer.h"
#include "TraceOutProcess.h"
#include "TraceTestSupport.h"
#include "OSUtilProcessInfo.h"
#include "FunctionProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cctype>
#include <iomanip>
#include <set>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
TraceScope lineScope("LineTestScope");

// Adds bits to the mask the block has for lineScope. The clear argument is 0, so bits set earlier
// stay, and updateMask works on the current block, which is why it has to run inside the block.
void SetMask(TraceTestBlock& block, uint32_t bits)
{
    block.Run([bits] { lineScope.updateMask(0, bits); });
}

// Traces text from the block at level 1 of the line scope.
void TraceFrom(TraceTestBlock& block, const std::string& text)
{
    block.Run([&] { TRACE_STREAM(lineScope, 1, text); });
}

class TraceLineTest : public ::testing::Test
{
protected:
    // Each test gets a fresh fixture, and the blocks a test declares in its body are destroyed
    // before this member, so the server outlives them.
    TraceServerFixture server;
};
} // namespace

TEST_F(TraceLineTest, BlockModeRoutesByTheBlockMasks)
{
    TraceTestBlock wanting("LineWanting");
    TraceTestBlock other("LineOther");
    TraceTestBlock shared("LineShared", TraceServer::BLOCK_SHARED);
    // Only this block has mask bits. The scope's overall mask therefore has level 1 set, yet "from
    // other" must still be dropped, because a core block's line is judged by that block's own
    // mask. The line of the shared block goes to the blocks that want it, here this one alone.
    SetMask(wanting, TraceScope::STREAM | TraceScope::LEVEL1);

    TraceFrom(other, "from other");
    TraceFrom(wanting, "from wanting");
    TraceFrom(shared, "from shared");
    EXPECT_EQ(std::vector<std::string>{}, LinesUntilMarker(other, "marker"));
    EXPECT_EQ((std::vector<std::string>{"from wanting", "from shared"}), LinesUntilMarker(wanting, "marker"));

    // Level 2 is not set: no line anywhere.
    wanting.Run([] { TRACE_STREAM(lineScope, 2, "level two"); });
    EXPECT_EQ(std::vector<std::string>{}, LinesUntilMarker(wanting, "marker"));
}

TEST_F(TraceLineTest, ABlockThatBecomesSharedRoutesItsNextLineAsASharedBlock)
{
    TraceTestBlock wanting("TurnWanting");
    TraceTestBlock turning("TurnShared");
    SetMask(wanting, TraceScope::STREAM | TraceScope::LEVEL1);
    TraceFrom(turning, "before");
    // Registers the same block number again, now as shared. "before" was judged by the block's own
    // empty mask and dropped; "after" is judged by the masks of the others and reaches the wanting
    // block.
    turning.Run([&] { TraceServer::RegisterBlock(turning.block, "TurnShared", TraceServer::BLOCK_SHARED, true); });
    TraceFrom(turning, "after");
    EXPECT_EQ(std::vector<std::string>{"after"}, LinesUntilMarker(wanting, "marker"));
}

TEST_F(TraceLineTest, ALineGoesToTheOutputsTheBlockHasWhenItIsTraced)
{
    TraceTestBlock block("OutputTurns");
    SetMask(block, TraceScope::STREAM | TraceScope::LEVEL1);
    // One process does it all: the outputs it has seen must not outlive a change.
    block.Run([&] {
        TRACE_STREAM(lineScope, 1, "with the output");
        TraceServer::SetOutPID(0);
        TRACE_STREAM(lineScope, 1, "without an output");
        // The output has to be back for the last line and also for the marker, which is read from
        // this same output.
        TraceServer::SetOutPID(block.outPid);
        TRACE_STREAM(lineScope, 1, "with it again");
    });
    EXPECT_EQ((std::vector<std::string>{"with the output", "with it again"}), LinesUntilMarker(block, "marker"));
}

TEST_F(TraceLineTest, FloodModeDeliversToEveryOutputOnce)
{
    TraceTestBlock wanting("FloodWanting");
    // The last argument gives the block a USB output as well, so three outputs exist in this test.
    // The block has no mask bits of its own; the level bit comes from the other block.
    TraceTestBlock other("FloodOther", TraceServer::BLOCK_CORE, true);
    SetMask(wanting, TraceScope::STREAM | TraceScope::LEVEL1);
    TraceServer::SetBlockMode(false);
    TraceFrom(other, "flooded");
    // Block mode returns before the markers are traced, so that they follow the block routing
    // again.
    TraceServer::SetBlockMode(true);
    EXPECT_EQ(std::vector<std::string>{"flooded"}, LinesUntilMarker(wanting, "marker"));
    EXPECT_EQ(std::vector<std::string>{"flooded"}, LinesUntilMarker(other, "marker"));
    EXPECT_TRUE(other.usbOutput.WaitForCount(1));
    // Only the first line is compared, since the marker traced from this block goes to its USB
    // output too.
    EXPECT_EQ("flooded", other.usbOutput.Lines().front());
}

// An output process that serves two blocks gets each flooded line once, not once per block.
TEST_F(TraceLineTest, FloodModeDeliversOnceToAnOutputThatServesTwoBlocks)
{
    TraceTestBlock first("FloodFirst");
    TraceTestBlock second("FloodSecond");
    // Both blocks now name the same output process. A delivery that walked the blocks without
    // looking for repeated pids would send the line there twice.
    second.Run([&] { TraceServer::SetOutPID(first.outPid); });
    SetMask(second, TraceScope::STREAM | TraceScope::LEVEL1);
    TraceServer::SetBlockMode(false);
    TraceFrom(second, "flooded once");
    second.Run([] { TRACE_FORCE_STREAM("forced once"); });
    TraceServer::SetBlockMode(true);
    EXPECT_EQ((std::vector<std::string>{"flooded once", "forced once"}), LinesUntilMarker(first, "marker"));
    second.Run([&] { TraceServer::SetOutPID(second.outPid); });
}

TEST_F(TraceLineTest, ForcedLinesOfACoreBlockStayInTheBlock)
{
    // Neither block sets a mask: forced lines are delivered without one. A core block's forced
    // line goes to its own outputs, USB included, while that of a shared block goes to the outputs
    // of all blocks.
    TraceTestBlock core("ForcedCore", TraceServer::BLOCK_CORE, true);
    TraceTestBlock shared("ForcedShared", TraceServer::BLOCK_SHARED);
    core.Run([] { TRACE_FORCE_STREAM("core answer"); });
    shared.Run([] { TRACE_FORCE_STREAM("shared answer"); });
    EXPECT_EQ((std::vector<std::string>{"core answer", "shared answer"}), LinesUntilMarker(core, "marker"));
    EXPECT_EQ(std::vector<std::string>{"shared answer"}, LinesUntilMarker(shared, "marker"));
    // The shared block's marker reaches every output too.
    ASSERT_TRUE(core.usbOutput.WaitForCount(4));
    // The first marker is the core block's own, the second comes from the shared block.
    EXPECT_EQ((std::vector<std::string>{"core answer", "shared answer", "marker", "marker"}), core.usbOutput.Lines());
}

namespace
{
// Holds the captured lines outside any test, because the receiver lambda captures nothing. The
// vector lives on after a test, so the test empties it before it installs the receiver.
std::vector<std::string>& CapturedForcedLines()
{
    static std::vector<std::string> lines;
    return lines;
}
} // namespace

// A capturing receiver takes the forced lines instead of the outputs; removing it gives them back.
TEST_F(TraceLineTest, ForcedLinesGoBackToTheOutputsWhenTheCaptureEnds)
{
    TraceTestBlock core("CaptureCore");
    CapturedForcedLines().clear();
    SetTraceForcedReceiver([](const char*, int, const std::string& text) { CapturedForcedLines().push_back(text); });
    core.Run([] { TRACE_FORCE_STREAM("captured"); });
    SetTraceForcedReceiver(nullptr);
    core.Run([] { TRACE_FORCE_STREAM("delivered"); });
    EXPECT_EQ(std::vector<std::string>{"captured"}, CapturedForcedLines());
    EXPECT_EQ(std::vector<std::string>{"delivered"}, LinesUntilMarker(core, "marker"));
}

TEST_F(TraceLineTest, PrefixItemsInTheirOrder)
{
    TraceServer::SetPrefixFlags(TraceServer::PREFIX_FILE | TraceServer::PREFIX_LINE);
    SignalHandle<SigTraceStream> line(TraceBegin("src/Module.cpp", 42));
    // Nothing was streamed, so the text is the prefix alone. The line number is right-aligned, and
    // the file and line items end with a newline that puts the traced text on a line of its own.
    EXPECT_EQ("file src/Module.cpp   42 :\n", line->getText());

    TraceServer::SetPrefixFlags(TraceServer::PREFIX_BLOCK | TraceServer::PREFIX_PROCESS);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "0x%08x 0x%08x ", static_cast<unsigned>(OSUtil::GetCurrentBlock()),
                  static_cast<unsigned>(OSUtil::GetCurrentPid()));
    // TraceBeginText makes a plain text line instead of a stream, with the same prefix: block then
    // process, each as eight hex digits and a blank, and no newline.
    const SignalHandle<SigTraceText> text(TraceBeginText("a.cpp", 1));
    EXPECT_EQ(expected, text->getText());

    TraceServer::SetPrefixFlags(TraceServer::PREFIX_TIME | TraceServer::PREFIX_TICKS);
    line.reset(TraceBegin("a.cpp", 1));
    // "yyyy-mm-dd hh:mm:ss " then eight digits of milliseconds and a blank.
    const std::string stamp = line->getText();
    // Date and time with their blanks take 20 characters, the milliseconds 8 and the last blank 1,
    // which makes 29. The pattern below is indexed by the same positions, so a different length
    // must stop the test here.
    ASSERT_EQ(29u, stamp.size()) << stamp;
    for (size_t index = 0; index < stamp.size(); ++index)
    {
        // A 'd' in the pattern demands a digit at that position; every other character demands
        // that there is none.
        const char expectedKind = std::string("dddd-dd-dd dd:dd:dd dddddddd ")[index];
        EXPECT_EQ(expectedKind == 'd', std::isdigit(static_cast<unsigned char>(stamp[index])) != 0) << stamp;
    }
}

// A thread's lines may reuse the streams of its ended lines: each starts empty, with no error and the
// first format settings, and a line still open keeps its own text.
TEST_F(TraceLineTest, EachLineStreamStartsInItsFirstState)
{
    // Without prefix items getText() returns just what was streamed.
    TraceServer::SetPrefixFlags(0);
    SignalHandle<SigTraceStream> open(TraceBegin("a.cpp", 1));
    open->stream() << "open";
    {
        // The inner block ends this line before the next one begins, so that its stream is free
        // for reuse, while the line opened first still holds its own.
        const SignalHandle<SigTraceStream> ended(TraceBegin("a.cpp", 2));
        ended->stream() << std::hex << std::uppercase << std::setfill('*') << std::setprecision(2) << "ended";
        // A failbit carried over would turn every insertion of the next line into a no-op and
        // leave its text empty.
        ended->stream().setstate(std::ios_base::failbit);
    }
    const SignalHandle<SigTraceStream> next(TraceBegin("a.cpp", 3));
    // Settings left over would show in each item: 255 as FF, the padded 7 as ***7 and 1.23456 as
    // 1.2. In the first state the fill is a blank and the precision 6, so all digits of the last
    // number appear.
    next->stream() << 255 << ' ' << std::setw(4) << 7 << ' ' << 1.23456;
    EXPECT_EQ("255    7 1.23456", next->getText());
    EXPECT_EQ("open", open->getText());
}

TEST_F(TraceLineTest, LineTextsAndLineEnds)
{
    SigTraceText text("abc");
    // The line of a text has five characters: the text, a newline and a terminating zero that
    // counts in the size. The explicit length keeps that zero in the expected string. A bare
    // SigTrace gives the newline alone.
    EXPECT_EQ(std::string("abc\n\0", 5), text.getLine());
    SigTrace empty;
    EXPECT_EQ("", empty.getText());
    EXPECT_EQ("\n", empty.getLine());
    EXPECT_EQ(SigTrace::CLASS_ID, text.getType().getClassId());
}

TEST_F(TraceLineTest, HexDumpOfTwentyBytes)
{
    TraceTestBlock block("DumpBlock");
    SetMask(block, TraceScope::DATA);
    // The hex escape ends before J, which is no hex digit, so the dumped bytes are A to H, 0x01
    // and J to T, twenty in all.
    const char data[] = "ABCDEFGH\x01JKLMNOPQRST";
    block.Run([&] {
        TRACE_DATA(lineScope, data, 20);
        // A dump of no bytes gives no line; the expectation below has the first dump only.
        TRACE_DATA(lineScope, data, 0);
    });
    char address[2][32];
    // The dump shows the real addresses of the bytes, so the expected text is built from the array
    // itself; the second row starts 16 bytes further on.
    std::snprintf(address[0], sizeof(address[0]), "%016lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)));
    std::snprintf(address[1], sizeof(address[1]), "%016lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data + 16)));
    // A full row's hex column is 49 characters wide: 16 times 3, plus the extra blank after the
    // eighth byte. Four bytes fill 12 of them, so 37 blanks follow, and 12 more fill the text
    // column up to 16. The byte 0x01 can't be printed and appears as a dot.
    const std::string expected = std::string("\n0x") + address[0] +
                                 ": 41 42 43 44 45 46 47 48  01 4a 4b 4c 4d 4e 4f 50 | ABCDEFGH.JKLMNOP\n0x" +
                                 address[1] + ": 51 52 53 54 " + std::string(37, ' ') + "| QRST" +
                                 std::string(12, ' ') + "\n";
    EXPECT_EQ(std::vector<std::string>{expected}, LinesUntilMarker(block, "marker"));
}

TEST_F(TraceLineTest, VariableLines)
{
    TraceTestBlock block("VarBlock");
    SetMask(block, TraceScope::VAR);
    block.Run([] {
        // The hex part is as wide as the type: -1 in 16 bits shows as 0xffff and not as
        // 0xffffffff, and 255 in 32 bits is filled with zeros to eight digits. The double and the
        // string have no hex part.
        const int16_t shortValue = -1;
        const uint32_t wordValue = 255;
        const char letter = 'A';
        const double number = 1.5;
        const std::string name = "pump";
        const int32_t negative = -2;
        TRACE_VAR(lineScope, shortValue);
        TRACE_VAR(lineScope, wordValue);
        TRACE_VAR(lineScope, letter);
        TRACE_VAR(lineScope, number);
        TRACE_VAR(lineScope, name);
        TRACE_VAR(lineScope, negative);
    });
    EXPECT_EQ((std::vector<std::string>{"  shortValue = -1  (0xffff)", "  wordValue = 255  (0x000000ff)",
                                        "  letter = A  (0x0A)", "  number = 1.5", "  name = pump",
                                        "  negative = -2  (0xfffffffe)"}),
              LinesUntilMarker(block, "marker"));
}

TEST_F(TraceLineTest, FlowGuardTracesEntryAndExit)
{
    TraceTestBlock block("FlowBlock");
    SetMask(block, TraceScope::FLOW);
    block.Run([] {
        // The guard lives until the lambda returns, so the exit line comes last. The level 1 line
        // between them is dropped, because the block's mask has the flow bit only.
        TRACE_FLOW(lineScope);
        TRACE_STREAM(lineScope, 1, "not traced");
    });
    EXPECT_EQ((std::vector<std::string>{"Enter LineTestScope", "Exit  LineTestScope"}),
              LinesUntilMarker(block, "marker"));
}

TEST_F(TraceLineTest, AsyncLinesGoToTheBlocksReceiverOnly)
{
    TraceTestBlock block("AsyncBlock");
    TraceLineRecorder receiver;
    block.Run([&] {
        // The receiver belongs to the block that sets it, so both the setting and the later
        // clearing run inside the block.
        TraceServer::SetAsyncReceiver(&receiver);
        TraceServer::ExecuteCommand("set LineTestScope async");
    });
    // The command's echo may still be on its way to the output: drain it.
    LinesUntilMarker(block, "set done");
    TraceFrom(block, "async text");
    EXPECT_EQ(std::vector<std::string>{}, LinesUntilMarker(block, "marker"));
    EXPECT_EQ(std::vector<std::string>{"async text"}, receiver.Lines());
    // The receiver is declared after the block and is destroyed first, so the server must have let
    // go of the pointer by then.
    block.Run([] { TraceServer::ClearAsyncReceiver(); });
}

// A receiver cleared while a line is being handed to it is still in use: the clear returns only once
// that hand-over is over, so that the receiver's owner may delete it then.
TEST_F(TraceLineTest, ClearingTheAsyncReceiverWaitsForTheLineBeingHandedToIt)
{
    // Stays inside the hand-over until the test releases it. The flags are atomic because the
    // tracing process sets them while the test and the clearing process read them; returned is set
    // as the last step, so it tells whether the hand-over was over.
    struct HoldingReceiver : TraceAsyncReceiver
    {
        void receiveTraceLine(const std::string&) override
        {
            entered = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            returned = true;
        }
        std::atomic<bool> entered{false};
        std::atomic<bool> released{false};
        std::atomic<bool> returned{false};
    } receiver;
    TraceTestBlock block("AsyncClearBlock");
    int32_t blockId = 0;
    block.Run([&] {
        blockId = OSUtil::GetCurrentBlock();
        TraceServer::SetAsyncReceiver(&receiver);
        TraceServer::ExecuteCommand("set LineTestScope async");
    });
    LinesUntilMarker(block, "set done");
    // Runs as a process of its own, since the trace call doesn't come back until the receiver is
    // released. It is given the block's number so that its line goes to that block's receiver.
    FunctionProcess tracing("AsyncClearTracer", [] { TRACE_STREAM(lineScope, 1, "held"); }, blockId);
    ASSERT_TRUE(WaitUntil([&] { return receiver.entered.load(); }, "the line handed to the receiver"));
    std::atomic<bool> cleared{false};
    std::atomic<bool> returnedWhenCleared{false};
    FunctionProcess clearing("AsyncClearer", [&] {
        TraceServer::ClearAsyncReceiver();
        // Read right after the clear returns and stored before cleared is set, so once the test
        // sees cleared, this value is final.
        returnedWhenCleared = receiver.returned.load();
        cleared = true;
    }, blockId);
    // The clear has the receiver out of the table at once but waits: give it time to return too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(cleared.load());
    // The release comes only after the check above; earlier, the clear could end rightly and the
    // check would prove nothing.
    receiver.released = true;
    ASSERT_TRUE(WaitUntil([&] { return cleared.load(); }, "the clear"));
    EXPECT_TRUE(returnedWhenCleared.load());
    EXPECT_TRUE(WaitUntil([&] { return tracing.Finished(); }, "the tracing process"));
}

TEST_F(TraceLineTest, FormattingIsBounded)
{
    const std::string longText(5000, 'x');
    // At most 999 characters come back from TraceFormat, however long the arguments are.
    EXPECT_EQ(std::string(999, 'x'), TraceFormat("%s", longText.c_str()));
    SigTraceText line("> ");
    TracePrintf(&line, "%s!", longText.c_str());
    // TracePrintf appends to what the line already holds. Of the 5001 formatted characters the
    // first 1002 are kept, so the exclamation mark at the end is cut off.
    EXPECT_EQ("> " + std::string(1002, 'x'), line.getText());
}

TEST_F(TraceLineTest, InterruptRingKeepsTheLatestThousand)
{
    TraceIntBuffer& ring = TraceIntBuffer::instance();
    // The ring is one shared instance, so messages left by earlier code must go first; clearing
    // also restarts the numbering at 1.
    ring.clear();
    EXPECT_EQ("", ring.readOut());
    for (int index = 1; index <= 1001; ++index)
        TraceRawMessage(std::to_string(index).c_str());
    const std::string readOut = ring.readOut();
    std::string expected;
    // Each entry reads as its running number, a blank and the text. Message 1001 pushes out
    // message 1, so the output starts with "2 2" and the numbers of the remaining entries don't
    // shift.
    for (int index = 2; index <= 1001; ++index)
        expected += std::to_string(index) + " " + std::to_string(index) + "\n";
    EXPECT_EQ(expected, readOut);

    ring.clear();
    TraceRawMessage(std::string(150, 'y').c_str());
    // One message keeps 99 characters of its text; the number is 1 again after the clear.
    EXPECT_EQ("1 " + std::string(99, 'y') + "\n", ring.readOut());
    ring.clear();
}

// Sixteen processes trace at once into one output: every line arrives whole and exactly once.
TEST_F(TraceLineTest, ConcurrentProcessesNeverMixLines)
{
    TraceTestBlock block("ConcurrentBlock");
    SetMask(block, TraceScope::STREAM | TraceScope::LEVEL1);
    constexpr int PROCESSES = 16;
    constexpr int LINES = 100;
    {
        std::vector<std::unique_ptr<FunctionProcess>> tracers;
        for (int process = 0; process < PROCESSES; ++process)
        {
            tracers.push_back(std::make_unique<FunctionProcess>(
                "LineTracer",
                [process] {
                    // Each process fills its lines with a letter of its own, from 'a' for process
                    // 0 to 'p' for process 15, so a piece of another process's line would show up
                    // in the comparison.
                    for (int line = 0; line < LINES; ++line)
                        TRACE_STREAM(lineScope, 1, "P" << process << "-" << line << "-" << std::string(60, 'a' + process));
                },
                block.block));
        }
        for (auto& tracer : tracers)
            ASSERT_TRUE(WaitUntil([&] { return tracer->Finished(); }));
    }
    // The tracers being finished doesn't mean that the output has received everything, so the test
    // waits for all 1600 lines.
    ASSERT_TRUE(block.output.WaitForCount(PROCESSES * LINES));
    std::set<std::string> expected;
    for (int process = 0; process < PROCESSES; ++process)
        for (int line = 0; line < LINES; ++line)
            expected.insert("P" + std::to_string(process) + "-" + std::to_string(line) + "-" +
                            std::string(60, static_cast<char>('a' + process)));
    const std::vector<std::string> lines = block.Lines();
    EXPECT_EQ(expected, std::set<std::string>(lines.begin(), lines.end()));
    // The set comparison above finds missing and damaged lines but hides repeated ones; the count
    // finds those.
    EXPECT_EQ(static_cast<size_t>(PROCESSES * LINES), lines.size());
}

// Output table changes while processes trace: a copy is either delivered or counted and reported with
// the trace-gap warning by a later line.
TEST_F(TraceLineTest, TableChangesDuringDeliveriesLoseNothingSilently)
{
    TraceTestBlock block("ChangingBlock", TraceServer::BLOCK_CORE, true);
    SetMask(block, TraceScope::STREAM | TraceScope::LEVEL1);
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<FunctionProcess>> tracers;
    for (int process = 0; process < 4; ++process)
        tracers.push_back(std::make_unique<FunctionProcess>(
            "GapTracer",
            [&] {
                while (!stop.load())
                    TRACE_STREAM(lineScope, 1, "gap line");
            },
            block.block));
    block.Run([&] {
        // Even changes take the USB output away and odd ones give it back. The last change is
        // number 29, so the block ends with its output in place.
        for (int change = 0; change < 30; ++change)
            TraceServer::SetUSBOutPID(change % 2 == 0 ? 0 : block.usbPid);
    });
    stop.store(true);
    for (auto& tracer : tracers)
        ASSERT_TRUE(WaitUntil([&] { return tracer->Finished(); }));
    // The tracing processes are gone before the marker is traced, so no further line can be lost
    // after it.
    tracers.clear();
    std::vector<std::string> lines = LinesUntilMarker(block, "marker");
    // Read after the marker, because tracing it is what reports a gap that is still open and sets
    // the count back to 0.
    EXPECT_EQ(0u, TraceServer::GetLostLines());
    const std::string warning =
        "WARNING: Possible trace gap. The contents of one trace-signal was lost duringtrace configuration change!";
    // How many warnings appear depends on timing, so any mix of the two texts is accepted, but no
    // damaged line.
    for (const std::string& line : lines)
        ASSERT_TRUE(line == "gap line" || line == warning) << line;
}

TEST_F(TraceLineTest, DebuggerWindowOutputPrintsTheLinesOfItsBlock)
{
    StderrMessages console;
    const int32_t first = OSUtil::CreateBlock("DebugWindowFirst", 0, "", true);
    const int32_t second = OSUtil::CreateBlock("DebugWindowSecond", 0, "", true);
    int32_t pid = 0;
    RunInTraceBlock(first, [&] {
        // Starts the window output and makes it the output of the calling block, here the first
        // one.
        OpenTraceToMsVSDebugWnd();
        pid = GetTraceToMsVSDebugWndPid();
        EXPECT_EQ(pid, TraceServer::GetOutPID());
        TRACE_FORCE_STREAM("to the window");
    });
    ASSERT_NE(0, pid);
    // The window output prints in its own process, so the text may reach the console some time
    // after the trace call.
    EXPECT_TRUE(WaitUntil([&] { return console.Text().find("to the window\n") != std::string::npos; }));

    // There is one window output, and turning it on from the second block moves it there: the
    // first block's entry is then 0.
    RunInTraceBlock(second, [] { TraceOutOn(); });
    EXPECT_EQ(0, TraceServer::GetOutPID(first));
    EXPECT_EQ(pid, TraceServer::GetOutPID(second));
    RunInTraceBlock(second, [] { TraceOutOff(); });
    EXPECT_EQ(0, TraceServer::GetOutPID(second));

    RunInTraceBlock(first, [&] {
        // Gives the first block the window output again, so that closing has an entry to remove.
        TraceServer::SetOutPID(pid);
        CloseTraceToMsVSDebugWnd();
        EXPECT_EQ(0, TraceServer::GetOutPID());
    });
    EXPECT_EQ(0, GetTraceToMsVSDebugWndPid());
    OSUtil::KillBlock(first);
    OSUtil::KillBlock(second);
}

namespace
{
// A panic handler that traces a line from inside the table change that panicked, and returns.
std::atomic<int> panicsDuringChange{0};
// Forced tracing needs no mask bit, so the line gets as far as the output table whatever the masks
// are. The counter rises after the trace call has returned, and it is also what ends the filling
// loop.
int TraceDuringTheChange(const char*, int, const char*)
{
    TRACE_FORCE_STREAM("traced during the change");
    panicsDuringChange.fetch_add(1);
    return 1;
}
} // namespace

// A full output table makes the change panic while it holds the output lock. A line traced then (by the
// panic handler, in the changing process) must neither wait for the change nor read the table: it is
// counted as lost, and the next line reports the gap.
TEST_F(TraceLineTest, ALineTracedWhileATableChangeHoldsTheLockIsCountedNotAwaited)
{
    // Made before the table is filled, so that its own output entry still finds a slot.
    TraceTestBlock block("GapReportBlock");
    constexpr int32_t UNKNOWN_PID = 0x0EEEEEE1;
    panicsDuringChange.store(0);
    setPanicHandler(&TraceDuringTheChange);
    // Entries of ended blocks stay in the table, so one short-lived block after the other fills it.
    for (int count = 0; panicsDuringChange.load() == 0 && count <= BlockMap<int32_t>::SLOT_COUNT; ++count)
    {
        const int32_t filler = OSUtil::CreateBlock("FullTableBlock", 0, "", false);
        RunInTraceBlock(filler, [] { TraceServer::SetOutPID(UNKNOWN_PID); });
        OSUtil::KillBlock(filler);
    }
    // The default handler is back before anything else is checked, so a later panic isn't
    // swallowed and counted here.
    setPanicHandler(defaultPanicHandler);
    EXPECT_EQ(1, panicsDuringChange.load());
    EXPECT_EQ(1u, TraceServer::GetLostLines());
    // The filler blocks' entries all name this pid; removing it clears them out of the table.
    TraceServer::RemoveOutPID(UNKNOWN_PID);
    const std::string warning =
        "WARNING: Possible trace gap. The contents of one trace-signal was lost duringtrace configuration change!";
    // The marker is the first line traced after the loss, so the warning arrives just ahead of it,
    // and the count is 0 afterwards.
    EXPECT_EQ(std::vector<std::string>{warning}, LinesUntilMarker(block, "marker"));
    EXPECT_EQ(0u, TraceServer::GetLostLines());
}
