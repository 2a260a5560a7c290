#include "BlockMap/BlockMap.h"
#include "PanicRecorder.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

// Far more shared blocks than the routing table holds are made, registered and removed again, every
// other one after the server was stopped (as a core's last blocks go after the platform's end): none is
// left behind, so the table never fills.
TEST(TraceBlockTableTest, BlocksThatGoLeaveTheTablesAlsoWhileTheServerIsStopped)
{
    TraceServerFixture server;
    PanicRecorder panics;
    const size_t namesBefore = TraceServer::ListBlocks().size();
    for (int round = 0; round < 3 * BlockMap<int32_t>::SLOT_COUNT; ++round)
    {
        const int32_t block = OSUtil::CreateBlock("TableTestBlock", 0, "", true);
        TraceServer::RegisterBlock(block, "TableTestBlock", TraceServer::BLOCK_SHARED, true);
        ASSERT_TRUE(TraceServer::IsSharedBlock(block));
        const bool afterStop = round % 2 == 1;
        if (afterStop)
            TraceServer::DeInit();
        TraceServer::UnregisterBlock(block);
        OSUtil::KillBlock(block);
        if (afterStop)
            TraceServer::Init();
        ASSERT_FALSE(TraceServer::IsSharedBlock(block)) << "round " << round;
    }
    EXPECT_EQ(namesBefore, TraceServer::ListBlocks().size());
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
}
