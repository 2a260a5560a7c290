#include "FileSystem.h"
#include "FileSystemBlockThread.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Cores with their folders, each with a process that keeps it running until the end of the test.
class RunningCores
{
public:
    explicit RunningCores(const std::vector<std::string>& folders)
    {
        for (const std::string& folder : folders)
        {
            const int32_t block = OSUtil::CreateBlock(("Core_" + folder).c_str(), 0, folder.c_str(), true);
            blocks[folder] = block;
            processes.push_back(std::make_unique<FunctionProcess>("CoreIdle", [] { OSUtil::Delay(600000); }, block));
        }
    }
    ~RunningCores()
    {
        processes.clear();
        for (const auto& [folder, block] : blocks)
            OSUtil::KillBlock(block);
        // A core holds its USB folder until its last process has left the table.
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<int32_t> running = OSUtil::GetBlockList();
            for (const auto& [folder, block] : blocks)
                if (std::find(running.begin(), running.end(), block) != running.end())
                    return false;
            return true;
        }));
    }

    // The USB folder of the core, asked from a thread of its own block.
    std::string UsbFolder(const std::string& folder) const
    {
        std::string mapped;
        RunInBlock(blocks.at(folder), [&] { mapped = FileSystem::MapCorePath(FileSystem::USB, ""); });
        return mapped;
    }

    std::map<std::string, int32_t> blocks;

private:
    std::vector<std::unique_ptr<FunctionProcess>> processes;
};
}  // namespace

// Two cores whose folders start with the same 8 characters must not share one USB folder, and which
// core gets which name must not depend on which of them uses the drive first.
TEST(FileSystemUSBFolderTest, CoresWhoseFoldersShareTheirCutGetNamesOfTheirOwn)
{
    const struct
    {
        const char* name;
        std::vector<std::string> folders;
        // In the order the cores first use the drive.
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"short folders stay, a lone long one is cut",
         {"Core1", "ValveHost12"},
         {{"Core1", "Core1"}, {"ValveHost12", "ValveHos"}}},
        {"byte order of the full names decides, not the first use",
         {"ValveHost12", "ValveHost34", "ValveHost56"},
         {{"ValveHost56", "ValveH~2"}, {"ValveHost12", "ValveHos"}, {"ValveHost34", "ValveH~1"}}},
        {"a core whose folder is the cut itself keeps it",
         {"ValveHos", "ValveHost12"},
         {{"ValveHost12", "ValveH~1"}, {"ValveHos", "ValveHos"}}},
        {"a numbered name that a core uses is skipped",
         {"ValveH~1", "ValveHost12", "ValveHost34"},
         {{"ValveHost34", "ValveH~2"}, {"ValveHost12", "ValveHos"}, {"ValveH~1", "ValveH~1"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileSystemTestRoot root(true);
        RunningCores cores(c.folders);
        for (const auto& [folder, usb] : c.expected)
            EXPECT_EQ(usb, cores.UsbFolder(folder)) << folder;
        // Asked again, every core keeps its name.
        for (const auto& [folder, usb] : c.expected)
            EXPECT_EQ(usb, cores.UsbFolder(folder)) << folder;
    }
}

TEST(FileSystemUSBFolderTest, TheFilesOfTwoSuchCoresLandInSeparateFolders)
{
    FileSystemTestRoot root(true);
    RunningCores cores({"ValveHost12", "ValveHost34"});
    for (const auto& [folder, block] : cores.blocks)
    {
        RunInBlock(block, [folder = folder] {
            FILE* file = FileSystem::fopen(FileSystem::USB, "TRC_A.TXT", "ab");
            ASSERT_NE(nullptr, file);
            std::fputs(folder.c_str(), file);
            EXPECT_TRUE(FileSystem::fclose(file));
        });
    }
    EXPECT_EQ("ValveHost12", root.Read("USB/ValveHos/TRC_A.TXT"));
    EXPECT_EQ("ValveHost34", root.Read("USB/ValveH~1/TRC_A.TXT"));
}

TEST(FileSystemUSBFolderTest, TheNameOfAnEndedCoreIsFreeAgain)
{
    FileSystemTestRoot root(true);
    {
        RunningCores first({"ValveHost12", "ValveHost34"});
        EXPECT_EQ("ValveH~1", first.UsbFolder("ValveHost34"));
    }
    RunningCores later({"ValveHost34"});
    EXPECT_EQ("ValveHos", later.UsbFolder("ValveHost34"));
    // While it runs, the core keeps its name, also against a core that sorts before it.
    RunningCores another({"ValveHost00"});
    EXPECT_EQ("ValveH~1", another.UsbFolder("ValveHost00"));
    EXPECT_EQ("ValveHos", later.UsbFolder("ValveHost34"));
}
