#include "PelkoSamplerMain.h"

#include "CoreConfiguration.h"
#include "FPGASimulDriver.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "PanicRecorder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
TEST(PelkoSamplerMainTest, TheTestCounterGrowsByTheIncrementAndWrapsInThirtyTwoBits)
{
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
    const struct
    {
        int32_t counter;
        int32_t increment;
        int32_t result;
    } cases[] = {{5, 3, 8}, {0, -1, -1}, {MAX, 1, MIN}, {MIN, -1, MAX}, {MAX, MAX, -2}, {MIN, MIN, 0}};
    for (const auto& each : cases)
        EXPECT_EQ(each.result, PelkoSamplerMain::incrementedCounter(each.counter, each.increment))
            << each.counter << " + " << each.increment;
}

bool ProcessRuns(const std::string& name)
{
    const std::vector<OSUtil::tProcessEntry> entries = OSUtil::GetProcessEntries();
    return std::any_of(entries.begin(), entries.end(), [&](const OSUtil::tProcessEntry& entry) { return entry.name == name; });
}

// Runs body in a process of the block and waits until it has returned.
void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("SamplerMainTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
}

// The temperature sensors' process "DS1820" belongs to the sampler's core: the main starts it and ends it
// with itself, so that the end of the core leaves no process behind; a main made later, which hosts the
// same devices again, starts it anew.
TEST(PelkoSamplerMainTest, TheTemperatureSensorsProcessEndsWithTheMain)
{
    const FileSystemTestRoot root;
    const PanicRecorder panics;
    FPGASimulDriver fpga;
    (void)fpga.DriverInit();
    const int32_t block = OSUtil::CreateBlock("SamplerMainTestCore", 0, "", true);
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        PelkoSamplerMain* main = nullptr;
        std::unique_ptr<CoreConfiguration> configuration;
        RunInBlock(block, [&] {
            configuration = std::make_unique<CoreConfiguration>("SamplerMainTestCore");
            main = new PelkoSamplerMain;
        });
        EXPECT_TRUE(ProcessRuns("DS1820"));
        RunInBlock(block, [&] {
            delete main;
            configuration.reset();
        });
        EXPECT_FALSE(ProcessRuns("DS1820"));
    }
    OSUtil::KillBlock(block);
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
}
}  // namespace
