#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "PanicRecorder.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace
{
bool HasProcesses(int32_t block)
{
    const std::vector<int32_t> blocks = OSUtil::GetBlockList();
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}
}  // namespace

// A process whose kill is already pending registers a block, as a registry process does when its core is
// stopped before the process came to run: the wait for the restorer's load ends by the kill, and the
// restorer goes with it instead of staying in the block, and the block leaves the server's tables, since the
// end handler that would unregister it never runs.
TEST(TraceServerRestorerTest, ARegistrationEndedByAKillLeavesNoRestorerBehind)
{
    TraceServerFixture server;
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("RestorerTestBlock", 0, "", true);
    std::atomic<bool> registering{false};
    {
        FunctionProcess registrar(
            "RestorerTestRegistrar",
            [block, &registering] {
                // A process that kills itself only marks the kill; its next wait ends by it.
                (void)OSUtil::KillProcess(OSUtil::GetCurrentPid(), OSUtil::WAIT_INFINITE);
                registering = true;
                TraceServer::RegisterBlock(block, "RestorerTestBlock", TraceServer::BLOCK_SHARED, false);
            },
            block);
        // The handle's end waits for the registrar's thread to end.
        ASSERT_TRUE(WaitUntil([&registering] { return registering.load(); }));
    }
    EXPECT_FALSE(HasProcesses(block));
    EXPECT_FALSE(TraceServer::IsSharedBlock(block));
    const auto names = TraceServer::ListBlocks();
    EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                             [](const auto& entry) { return entry.second == "RestorerTestBlock"; }));
    OSUtil::KillBlock(block);
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
}
