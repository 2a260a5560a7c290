#include "OSUtilHost.h"

#include "ModulePath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

TEST(ClockHostServicesTest, NoDebuggerUnderTest)
{
    EXPECT_FALSE(OSUtil::IsDebuggerConnected());
}

TEST(ClockHostServicesTest, ModulePathIsTheProgramHoldingTheOSLayer)
{
    // The OS layer is linked into the test program, not into a shared library.
    std::string path = OSUtil::GetModulePath();
    EXPECT_EQ(ModulePath::ProgramPath(), path);
    EXPECT_FALSE(OSUtil::IsRunningInLibrary());
}

TEST(ClockHostServicesTest, SystemCommandRunsAndReturns)
{
    std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / ("ClockHostServicesTest" + std::to_string(getpid()));
    std::filesystem::remove(file);
    OSUtil::ExecuteSystemCommand(nullptr);
    OSUtil::ExecuteSystemCommand("");
    OSUtil::ExecuteSystemCommand("/nonexistent/program");
    OSUtil::ExecuteSystemCommand(("touch " + file.string()).c_str());
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);

    // A command that runs longer is left running after at most 1000 ms.
    auto start = std::chrono::steady_clock::now();
    OSUtil::ExecuteSystemCommand("sleep 1.5");
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_LT(waited, std::chrono::milliseconds(1400));
}

TEST(ClockHostServicesTest, StackTraceNumbersFramesFromTheOutermost)
{
    std::string text = OSUtil::GetStackTrace();
    ASSERT_FALSE(text.empty());
    ASSERT_EQ('\n', text.back());
    long previous = -1;
    size_t at = 0;
    int lines = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        ASSERT_EQ('\t', line[0]) << line;
        size_t colon = line.find(": ");
        ASSERT_NE(std::string::npos, colon) << line;
        long number = std::stol(line.substr(1, colon - 1));
        EXPECT_GE(number, 0);
        EXPECT_LT(number, 100);
        if (previous >= 0)
        {
            EXPECT_LT(number, previous);
        }
        previous = number;
        EXPECT_GT(line.size(), colon + 2) << line;
        ++lines;
        at = end + 1;
    }
    EXPECT_GT(lines, 0);
}

TEST(ClockHostServicesTest, MemoryStatus)
{
    uint64_t total = 1;
    uint64_t available = 1;
    OSUtil::GetMemoryStatus(total, available);
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
}

TEST(ClockHostServicesDeathTest, ExitProgramEndsWithTheStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OSUtil::ExitProgram(3), testing::ExitedWithCode(3), "");
}
