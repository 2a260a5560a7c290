/*
 * Exercises the block functions of OSUtil: the ids given out, the information kept for each block
 * and the answers for a block that has none. The blocks belong to the whole program, so ids are
 * compared with each other and not with fixed numbers. PanicRecorder collects the panics, which
 * lets a test go on after one and compare the texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"

TEST(ProcessBlockTest, BlockIdsCountUpFrom2)
{
    int32_t first = OSUtil::CreateBlock("CountA", 0, "", false);
    int32_t second = OSUtil::CreateBlock("CountB", 0, "", false);
    // Block 1 is the main thread's, and earlier tests may have used up ids, so only the lower
    // bound is certain.
    EXPECT_GE(first, 2);
    EXPECT_EQ(second, first + 1);
}

TEST(ProcessBlockTest, DirectoriesAreCheckedAfterTheBlockIsEntered)
{
    struct Case
    {
        const char* directory;
        const char* stored;
        bool valid;
    };
    // An empty directory is replaced by the block's name. A backslash, a leading slash and a
    // trailing slash each cause a panic, yet the block is made and keeps the text unchanged.
    const Case cases[] = {
        {"", "Dirs", true},
        {"Core/Sub", "Core/Sub", true},
        {"Core\\Sub", "Core\\Sub", false},
        {"/Core", "/Core", false},
        {"Core/", "Core/", false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.directory);
        PanicRecorder panics;
        int32_t block = OSUtil::CreateBlock("Dirs", 0, each.directory, true);
        ASSERT_TRUE(OSUtil::HasBlockInfo(block));
        const OSUtil::tBlockInfo& info = OSUtil::GetBlockInfo(block);
        EXPECT_EQ(info.name, "Dirs");
        EXPECT_EQ(info.directory, each.stored);
        EXPECT_TRUE(info.allowFlash);
        std::vector<std::string> expected;
        if (!each.valid)
            expected.push_back("Invalid block directory ");
        EXPECT_EQ(panics.Texts(), expected);
        OSUtil::KillBlock(block);
    }
}

TEST(ProcessBlockTest, UnknownBlocksPanicAndGiveNoOtherBlocksInformation)
{
    int32_t known = OSUtil::CreateBlock("Known", 0, "KnownDir", true);
    int32_t killed = OSUtil::CreateBlock("Killed", 0, "KilledDir", true);
    OSUtil::KillBlock(killed);
    PanicRecorder panics;
    EXPECT_FALSE(OSUtil::HasBlockInfo(killed));
    const OSUtil::tBlockInfo& info = OSUtil::GetBlockInfo(killed);
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.directory, "");
    // The killed block was created with true here, so false shows that nothing of it is left.
    EXPECT_FALSE(info.allowFlash);
    OSUtil::KillBlock(killed);
    OSUtil::SetBlockInfo({"Main", "MainDir", true});  // block 1 has no information
    // The three panics come from GetBlockInfo, KillBlock and SetBlockInfo; HasBlockInfo just
    // answers false.
    EXPECT_EQ(panics.Texts(), (std::vector<std::string>{"Block not found", "Block not found", "Block not found"}));
    EXPECT_EQ(OSUtil::GetBlockInfo(known).directory, "KnownDir");
    OSUtil::KillBlock(known);
}

TEST(ProcessBlockTest, SetBlockInfoReplacesTheCallersBlock)
{
    int32_t block = OSUtil::CreateBlock("Before", 0, "", false);
    // SetBlockInfo takes no id and works on the caller's block, so it is called from a thread
    // registered in that block.
    RunAsExternalProcess("InBlock", 0x10000100, block, [] {
        OSUtil::SetBlockInfo({"After", "AfterDir", true});
        EXPECT_TRUE(OSUtil::HasBlockInfo(-1));
        EXPECT_EQ(OSUtil::GetBlockInfo(-1).name, "After");
    });
    const OSUtil::tBlockInfo& info = OSUtil::GetBlockInfo(block);
    EXPECT_EQ(info.name, "After");
    EXPECT_EQ(info.directory, "AfterDir");
    EXPECT_TRUE(info.allowFlash);
    OSUtil::KillBlock(block);
}

TEST(ProcessBlockTest, BlocksMadeFromManyThreadsGetDistinctIds)
{
    constexpr int THREADS = 4;
    constexpr int EACH = 10;
    // Sized beforehand so that each thread writes its own slots without a lock: thread 2 with
    // index 3 writes slot 23.
    std::vector<int32_t> ids(THREADS * EACH);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < THREADS; ++thread)
        threads.emplace_back([&ids, thread] {
            for (int index = 0; index < EACH; ++index)
                ids[thread * EACH + index] = OSUtil::CreateBlock("Parallel", 0, "", false);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size());
    for (int32_t id : ids)
    {
        EXPECT_TRUE(OSUtil::HasBlockInfo(id));
        OSUtil::KillBlock(id);
    }
}
