#include "DebuggerDetection.h"

#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

TEST(DebuggerDetectionTest, TracerPidOfStatusText)
{
    using namespace std::string_literals;
    const struct
    {
        std::string text;
        int32_t pid;
    } cases[] = {
        {"Name:\tx\nTracerPid:\t0\nUid:\t0\n", 0},
        {"Name:\tx\nTracerPid:\t4711\n", 4711},
        {"TracerPid: 12", 12},
        {"TracerPid:\t2147483647\n", 2147483647},
        {"", -1},
        {"Name:\tx\nUid:\t0\n", -1},
        {"TracerPid:\t\n", -1},
        {"TracerPid:\tabc\n", -1},
        {"TracerPid:\t-1\n", -1},
        {"TracerPid:\t12x\n", -1},
        {"TracerPid:\t2147483648\n", -1},
        {"TracerPid:\t" + std::string(5000, '9') + "\n", -1},
        {"TracerPid:\t1\0" "2\n"s, -1},
        {"XTracerPid:\t5\nTracerPid:\t6\n", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pid, DebuggerDetection::TracerPidOf(c.text)) << c.text;
}

TEST(DebuggerDetectionTest, NoDebuggerUnderTest)
{
    // The test programs run without a tracer; the breakpoint stop then does nothing.
    ASSERT_FALSE(DebuggerDetection::IsDebuggerPresent());
    DebuggerDetection::BreakIfDebuggerPresent();
}

// A process whose parent traces it finds its tracer.
TEST(DebuggerDetectionTest, ATracedProcessSeesItsDebugger)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 && DebuggerDetection::IsDebuggerPresent() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
