#include "CmdLineParams.h"
#include "CoreManagement.h"
#include "FileSystem.h"
#include "HostPostIndicator.h"
#include "OSUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
bool ProcessRuns(const char* name)
{
    int32_t pid = 0;
    return OSUtil::Hunt(name, 0, &pid, nullptr);
}

std::atomic<int32_t> startedIndicatorValue{-1};
void recordIndicator(int indicator, int32_t value)
{
    if (indicator == CoreManagement::STARTED_INDICATOR)
        startedIndicatorValue = value;
}

// A root folder of its own for the test's firmware, removed afterwards; no telnet server.
class CoreManagementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("CoreManagementTest_" + std::string(test->name()) + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        SetFileSystemRoot((root.string() + "/").c_str());
        SetCmdLineParams("CoreManagementTest /NOCAP");
        SetHostIndicatorReceiver(&recordIndicator);
    }
    void TearDown() override
    {
        SetHostIndicatorReceiver(nullptr);
        SetCmdLineParams("");
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
};
}  // namespace

TEST_F(CoreManagementTest, StartBringsUpServicesOnceAndStopRemovesThem)
{
    CoreManagement coreManagement;
    coreManagement.Start();
    EXPECT_TRUE(coreManagement.IsStarted());
    EXPECT_TRUE(ProcessRuns("RegProcess"));
    EXPECT_TRUE(ProcessRuns("TimerServer"));
    EXPECT_TRUE(ProcessRuns("TBI"));
    EXPECT_FALSE(ProcessRuns("TelnetServer"));  // "/NOCAP"
    EXPECT_EQ(1, startedIndicatorValue.load());
    EXPECT_TRUE(std::filesystem::is_directory(root / "FLASH"));

    const int processes = OSUtil::GetProcessCount();
    coreManagement.Start();
    EXPECT_EQ(processes, OSUtil::GetProcessCount());

    coreManagement.Stop();
    EXPECT_FALSE(coreManagement.IsStarted());
    EXPECT_FALSE(ProcessRuns("RegProcess"));
    EXPECT_FALSE(ProcessRuns("TimerServer"));
    EXPECT_FALSE(ProcessRuns("TBI"));
}

TEST_F(CoreManagementTest, StopWithoutStartIsHarmless)
{
    CoreManagement coreManagement;
    coreManagement.Stop();
    EXPECT_FALSE(coreManagement.IsStarted());
    EXPECT_EQ(-1, startedIndicatorValue.load());
}
