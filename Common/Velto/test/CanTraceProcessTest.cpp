#include "CanTraceProcess.h"

#include "CanTraceSig.h"
#include "CanTraceTestSupport.h"

#include "BusTestSupport.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"
#include "ShellCall.h"
#include "TraceTestSupport.h"
#include "VeltoMessageText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>

namespace
{
// The bus trace on a root folder of its own, its ticks driven by the test.
struct TraceHarness
{
    TraceHarness() : ticks(100, 0, 0), process(std::make_unique<BusProcess>(trace, "CanTraceProcess"))
    {
        EXPECT_TRUE(WaitUntil([this] { return trace.GetPid() != -1; }));
    }
    ~TraceHarness() { process.reset(); }

    // A shell command, handled by the process when this returns.
    void Shell(const std::string& command)
    {
        EXPECT_EQ(TraceFunction::SUCCESS, CallShellFunction(command)) << command;
        TraceTick(trace);
    }
    void Receive(uint32_t count, uint32_t status = 0)
    {
        for (uint32_t i = 0; i < count; ++i)
            trace.CanFrameReceived(frame, status);
    }
    static bool Exists(const char* path) { return std::filesystem::exists(FileSystem::FullPath(FileSystem::USB, path)); }

    FileSystemTestRoot root;
    PanicRecorder panics;
    ManualTicks ticks;
    VeltoMessage frame = TraceMessage(9, 3, 5, VELTO_S_TO_ONE);
    CanTraceProcess trace;
    std::unique_ptr<BusProcess> process;
};

uint16_t DescriptorAt(const std::vector<uint8_t>& bytes, size_t record)
{
    return static_cast<uint16_t>(bytes[record * 10] << 8 | bytes[record * 10 + 1]);
}
} // namespace

TEST(CanTraceProcess, RecordingWritesATimeRecordAndTheReceivedFramesOncePerTick)
{
    TraceHarness h;
    h.Shell("CanTraceFast()");
    EXPECT_TRUE(h.trace.IsRecording());
    EXPECT_TRUE(h.trace.IsExclusive());
    EXPECT_FALSE(h.trace.IsOn());
    h.Receive(3);  // off: nothing is kept
    h.Shell("CanTraceOn()");  // its tick writes the first time record
    ASSERT_TRUE(h.trace.IsOn());
    h.Receive(1, 0x3);
    h.Receive(1, 0x15);
    h.trace.CanFrameSent(h.frame);  // sent frames are counted, not recorded
    TraceTick(h.trace);
    const std::vector<uint8_t> bytes = UsbFileBytes("ct000000/ct000000.bin");
    ASSERT_EQ(40u, bytes.size());
    EXPECT_EQ(0, DescriptorAt(bytes, 0));
    EXPECT_EQ(0, DescriptorAt(bytes, 1));
    // The length code of a recorded frame is the low nibble of the controller's status.
    EXPECT_EQ((h.frame.descriptor & 0xFFF0) | 0x3, DescriptorAt(bytes, 2));
    EXPECT_EQ((h.frame.descriptor & 0xFFF0) | 0x5, DescriptorAt(bytes, 3));
    EXPECT_EQ(std::vector<uint8_t>(h.frame.data, h.frame.data + 8), std::vector<uint8_t>(bytes.begin() + 22, bytes.begin() + 30));
    const CanTraceProcess::Statistics statistics = h.trace.GetStatistics();
    EXPECT_EQ(5u, statistics.received);
    EXPECT_EQ(1u, statistics.sent);
    // What arrives before the trace goes off still reaches the file.
    h.Receive(2);
    h.Shell("CanTraceOff()");
    EXPECT_FALSE(h.trace.IsOn());
    EXPECT_EQ(70u, UsbFileBytes("ct000000/ct000000.bin").size());
    // On again: the next file, beginning empty.
    h.Receive(4);
    h.Shell("CanTraceOn()");
    TraceTick(h.trace);
    EXPECT_EQ(20u, UsbFileBytes("ct000000/ct000001.bin").size());
    // Rewind works only while off.
    h.Shell("CanTraceRewind()");
    h.Shell("CanTraceNext()");
    EXPECT_TRUE(TraceHarness::Exists("ct000000/ct000002.bin"));
    h.Shell("CanTraceOff()");
    h.Shell("CanTraceRewind()");
    h.Shell("CanTraceOn()");
    EXPECT_EQ(10u, UsbFileBytes("ct000000/ct000000.bin").size());  // made anew
    EXPECT_TRUE(h.panics.Texts().empty());
}

TEST(CanTraceProcess, FilesRollOverBySizeAndByAge)
{
    TraceHarness h;
    h.Shell("CanTraceFast()");
    h.Shell("CanTraceOn()");
    // Ten full ticks after the first time record: more than 719999 bytes, and the next file is opened.
    for (int tick = 0; tick < 10; ++tick)
    {
        EXPECT_FALSE(TraceHarness::Exists("ct000000/ct000001.bin")) << tick;
        h.Receive(CanTraceProcess::RING_ENTRIES - 1);
        TraceTick(h.trace);
    }
    EXPECT_EQ(720010u, UsbFileBytes("ct000000/ct000000.bin").size());
    EXPECT_TRUE(TraceHarness::Exists("ct000000/ct000001.bin"));
    // A file older than the age limit is followed by the next one.
    h.Shell("CanTraceFileTime(10)");
    TraceTick(h.trace);
    EXPECT_FALSE(TraceHarness::Exists("ct000000/ct000002.bin"));
    OSUtil::SetTime(OSUtil::GetTime() + 11);
    TraceTick(h.trace);
    OSUtil::SetTime(OSUtil::GetTime() - 11);
    EXPECT_TRUE(TraceHarness::Exists("ct000000/ct000002.bin"));
    EXPECT_TRUE(h.panics.Texts().empty());
}

TEST(CanTraceProcess, AfterFileNumberTenThousandTheNumbersBeginAgain)
{
    TraceHarness h;
    h.Shell("CanTraceFast()");
    h.Shell("CanTraceOn()");
    h.Receive(1);
    TraceTick(h.trace);
    ASSERT_EQ(30u, UsbFileBytes("ct000000/ct000000.bin").size());
    for (int file = 1; file <= 10001; ++file)
        ASSERT_EQ(TraceFunction::SUCCESS, CallShellFunction("CanTraceNext()"));
    TraceTick(h.trace);
    EXPECT_TRUE(TraceHarness::Exists("ct000100/ct010000.bin"));
    EXPECT_FALSE(TraceHarness::Exists("ct000100/ct010001.bin"));
    EXPECT_EQ(10u, UsbFileBytes("ct000000/ct000000.bin").size());  // made anew: one time record
}

TEST(CanTraceProcess, AFullRingDropsFramesAndReportsTheOverrunWithoutEndingTheProgram)
{
    TraceHarness h;
    h.Shell("CanTraceFast()");
    h.Shell("CanTraceOn()");
    FileSystemForcedLines forced;
    h.Receive(CanTraceProcess::RING_ENTRIES + 5);
    TraceTick(h.trace);
    EXPECT_EQ((std::vector<std::string>{"CanTraceProcess: trace queue overrun"}), forced.Get());
    EXPECT_EQ(72010u, UsbFileBytes("ct000000/ct000000.bin").size());
    EXPECT_TRUE(h.panics.Texts().empty());
}

TEST(CanTraceProcess, ATraceFileThatCannotBeCreatedEndsTheRecordingOnly)
{
    TraceHarness h;
    // A file where the folder of the first hundred files belongs.
    WriteUsbFile("ct000000", {1});
    h.Shell("CanTraceFast()");
    FileSystemForcedLines forced;
    h.Shell("CanTraceOn()");
    EXPECT_FALSE(h.trace.IsOn());
    const std::vector<std::string> lines = forced.Get();
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "CanTraceProcess: couldn't create trace file"));
    EXPECT_TRUE(h.panics.Texts().empty());
}

TEST(CanTraceProcess, SwitchesThatComeAtTheWrongTimeChangeNothing)
{
    {
        TraceHarness h;
        h.Shell("CanTraceOn()");
        h.Shell("CanTraceFast()");
        h.Shell("CanTraceOnly()");
        h.Shell("CanTraceOn()");
        EXPECT_TRUE(h.trace.IsOn());
        EXPECT_FALSE(h.trace.IsRecording());
        EXPECT_FALSE(h.trace.IsExclusive());
        h.Shell("CanTraceNext()");  // not recording: no file
        EXPECT_FALSE(TraceHarness::Exists("ct000000"));
        h.Shell("CanTraceOff()");
        h.Shell("CanTraceOnly()");
        EXPECT_TRUE(h.trace.IsExclusive());
        EXPECT_FALSE(h.trace.IsRecording());
    }
    TraceHarness h;
    // Without the USB drive there is no recording.
    std::filesystem::remove_all(FileSystem::FullPath(FileSystem::USB, ""));
    h.Shell("CanTraceFast()");
    EXPECT_FALSE(h.trace.IsRecording());
}

TEST(CanTraceProcess, InDisplayModeEveryMessageThatPassesBecomesALine)
{
    TraceServerFixture server;
    TraceTestBlock block("CanTraceBlock");
    ManualTicks ticks(100, 0, 0);
    CanTraceProcess trace;
    const int32_t pid = OSUtil::CreateProcess(&trace, "CanTraceProcess", 8192, 18, block.block, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(WaitUntil([&] { return trace.GetPid() != -1; }));
    // Collected to its end, so that its echo is out of the way before the lines under test come.
    block.RunAndCollect([] { CallShellFunction("CanTraceOn()"); });
    ASSERT_TRUE(WaitUntil([&] { return trace.IsOn(); }));
    block.output.Clear();
    const VeltoMessage shown = TraceMessage(9, 3, 5, VELTO_S_TO_ONE);
    const VeltoMessage hidden = TraceMessage(8, 3, 5, VELTO_S_TO_ONE);
    trace.Filter().SetChannel(8, false);
    trace.CanFrameReceived(hidden, 0);
    trace.CanFrameReceived(shown, 0);
    trace.MediumMessage(shown, "PIPE", false);
    trace.CanStatus(CanTraceSig::RX_ABOVE_127 | CanTraceSig::RX_ABOVE_96 | CanTraceSig::TX_ABOVE_96);
    trace.CanStatus(0);
    ASSERT_TRUE(block.output.WaitForCount(4));
    const std::vector<std::string> lines = block.Lines();
    const std::string time = "[0-9]+\\.[0-9]{3}\\.[0-9]{3} ";
    const std::string text = std::regex_replace(VeltoMessageText(shown), std::regex("[.*]"), "\\$&");
    const char* const expected[] = {
        "CAN Rx ", "PIPE Tx ", "CAN   127 < Rx-Error-Counter <= 255    96 < Tx-Error-Counter <= 127",
        "CAN   0 <= Rx-Error-Counter <= 96    0 <= Tx-Error-Counter <= 96"};
    ASSERT_EQ(4u, lines.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(time + expected[i] + (i < 2 ? text : ""))))
            << lines[i];
    (void)OSUtil::KillProcess(pid);  // another process, no time limit: never false
}
