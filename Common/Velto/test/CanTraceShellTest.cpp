#include "CanTraceProcess.h"

#include "CanTraceTestSupport.h"

#include "BusTestSupport.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"
#include "ShellCall.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const char* const SEND = "CanTraceSend(0x6668, 1, 2, 3, 4, 5, 6, 7, 8)";
const char* const BURST = "CanTraceBurst(3, 0x6668, 1, 2, 3, 4, 5, 6, 7, 8)";

// A controller that refuses every other message, beginning with the first.
class AlternatingCtrl : public VeltoCtrl
{
public:
    bool Send(const VeltoMessage&) override { return (++calls % 2) == 0; }
    int calls = 0;
};

struct ShellHarness
{
    ShellHarness() : ticks(100, 0, 0), process(std::make_unique<BusProcess>(trace, "CanTraceProcess"))
    {
        EXPECT_TRUE(WaitUntil([this] { return trace.GetPid() != -1; }));
    }
    ~ShellHarness() { process.reset(); }

    // The forced lines of a command, which must answer result.
    std::vector<std::string> Shell(const std::string& command, int result = TraceFunction::SUCCESS)
    {
        FileSystemForcedLines forced;
        EXPECT_EQ(result, CallShellFunction(command)) << command;
        TraceTick(trace);
        return forced.Get();
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    ManualTicks ticks;
    CanTraceProcess trace;
    std::unique_ptr<BusProcess> process;
};

using Lines = std::vector<std::string>;
} // namespace

TEST(CanTraceShell, InjectionNeedsExclusiveModeNineOrTenValuesAndATarget)
{
    ShellHarness h;
    const int error = TraceFunction::PARAMETER_ERROR;
    EXPECT_EQ(Lines{"CanTraceSend: wrong number of params"}, h.Shell("CanTraceSend(1, 2)", error));
    EXPECT_EQ(Lines{"CanTraceBurst: wrong number of params"}, h.Shell("CanTraceBurst()", error));
    EXPECT_EQ(Lines{"CanTraceSend: not in exclusive mode"}, h.Shell(SEND));
    EXPECT_EQ(Lines{"CanTraceBurst: not in exclusive mode"}, h.Shell(BURST));
    h.Shell("CanTraceOnly()");
    // On the PC there is no CAN controller to inject into.
    EXPECT_EQ(Lines{"CanTraceSend: sending failed"}, h.Shell(SEND));
    EXPECT_EQ(Lines{"CanTraceSend: sending failed"}, h.Shell(BURST));
    struct Case
    {
        const char* command;
        const char* answer;
    } bad[] = {
        {"CanTraceSend(0x10000, 1, 2, 3, 4, 5, 6, 7, 8)", "CanTraceSend: bad parameter"},
        {"CanTraceSend(1, 2, 3, 4, 5, 6, 7, 8, 256)", "CanTraceSend: bad parameter"},
        {"CanTraceSend(1, 2, 3, x, 5, 6, 7, 8, 9)", "CanTraceSend: bad parameter"},
        {"CanTraceBurst(-1, 1, 2, 3, 4, 5, 6, 7, 8, 9)", "CanTraceBurst: bad parameter"},
    };
    for (const Case& c : bad)
        EXPECT_EQ(Lines{c.answer}, h.Shell(c.command, error)) << c.command;
    EXPECT_TRUE(h.panics.Texts().empty());
}

TEST(CanTraceShell, InjectedMessagesGoToTheTargetAndABurstEndsAfterBoundedRefusals)
{
    ShellHarness h;
    h.Shell("CanTraceOnly()");
    RecordingCtrl target;
    h.trace.SetInjectionTarget(&target);
    EXPECT_TRUE(h.Shell(SEND).empty());
    ASSERT_EQ(1u, target.SentCount());
    const VeltoMessage sent = target.Sent()[0];
    EXPECT_EQ(0x6668, sent.descriptor);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}), std::vector<uint8_t>(sent.data, sent.data + 8));
    EXPECT_TRUE(h.Shell(BURST).empty());
    EXPECT_EQ(4u, target.SentCount());
    EXPECT_TRUE(h.Shell("CanTraceBurst(0, 1, 2, 3, 4, 5, 6, 7, 8, 9)").empty());
    EXPECT_EQ(4u, target.SentCount());
    target.accept = false;
    EXPECT_EQ(Lines{"CanTraceSend: sending failed"}, h.Shell(SEND));
    EXPECT_EQ(Lines{"CanTraceBurst: sending failed: 1000"}, h.Shell(BURST));
    EXPECT_EQ(5u + 1000u, target.SentCount());
    AlternatingCtrl alternating;
    h.trace.SetInjectionTarget(&alternating);
    EXPECT_EQ(Lines{"CanTraceBurst: sending failed: 3"}, h.Shell(BURST));
    EXPECT_EQ(6, alternating.calls);
    h.trace.SetInjectionTarget(nullptr);
}

TEST(CanTraceShell, MissingArgumentsAndAMissingTraceAreAnswered)
{
    {
        ShellHarness h;
        const int error = TraceFunction::PARAMETER_ERROR;
        EXPECT_EQ(Lines{"CanTraceFileTime: no time"}, h.Shell("CanTraceFileTime()", error));
        EXPECT_EQ(Lines{"CanTraceFileTime: no time"}, h.Shell("CanTraceFileTime(soon)", error));
        EXPECT_EQ(Lines{"CanTraceConvert: no file index"}, h.Shell("CanTraceConvert()", error));
        EXPECT_EQ(Lines{"CanTraceConvert: conversion failed\n"}, h.Shell("CanTraceConvert(77)"));
        // A truncated recording converts.
        WriteUsbFile("ct000000/ct000077.bin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x66, 0x68, 1});
        EXPECT_TRUE(h.Shell("CanTraceConvert(77)").empty());
        EXPECT_EQ(20u, UsbFileBytes("ct000000/ct000077.txt").size());
    }
    PanicRecorder panics;
    FileSystemForcedLines forced;
    for (const char* command : {"CanTraceFast()", "CanTraceFileTime(5)", SEND})
        EXPECT_EQ(TraceFunction::SUCCESS, CallShellFunction(command)) << command;
    EXPECT_EQ((Lines{"GetInstance: no such instance", "GetInstance: no such instance", "GetInstance: no such instance"}),
              forced.Get());
    EXPECT_TRUE(panics.Texts().empty());
}
