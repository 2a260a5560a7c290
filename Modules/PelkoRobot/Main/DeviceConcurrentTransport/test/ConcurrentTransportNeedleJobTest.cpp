/*
 * Sends needle jobs to the device and checks what each one answers and what it leaves behind. Each
 * round resets the device, writes the tool and the Z state straight into it, runs one job from a
 * client and then compares the reply, the needle result, the trace entries and StateOK. The cases
 * are queries that succeed, moves that fail at the Z axis, and jobs refused before they get there.
 */
#include "ConcurrentTransportHost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using ConcurrentTransportNeedleJobTest = ConcurrentTransportTest;
}  // namespace

// The Z-axis device has no host in this program: every Z job it is given comes back aborted, so a job
// that reaches the Z axis fails with RE_CMD_FAILED after adjusting its target to the vessel.
TEST_F(ConcurrentTransportNeedleJobTest, TheSubCommandsBranchOverTheVesselsTopAndBottom)
{
    ConcurrentTransportClient sampler(host.block.id());
    ConcurrentTransportClient module(host.block.id());
    using Entries = std::vector<std::pair<int32_t, int32_t>>;
    // A move that reaches the Z axis leaves this one entry; queries and refused jobs must leave
    // none.
    const Entries moveFailed = {{1000, 29612}};
    // Each job asks for -2000 with a lowest of 100, against top 50000 and bottom 30000.
    // Sub-command 3 gives 50000 - 2000 = 48000 and keeps the lowest; 4 also shifts the lowest, to
    // 50000 + 100 = 50100; 5 counts from the bottom: 28000 and 30100. A refused job returns its
    // target unadjusted, and a query returns the current 7000 whatever the tool or holder.
    const struct
    {
        const char* name;
        int32_t subCmd;
        int32_t tool;
        bool heldByModule;
        int32_t reply;
        int32_t errorEvent;
        int32_t zPos;
        int32_t lowest;
        int32_t resultSubCmd;
        bool stateOkAfter;
    } cases[] = {
        {"query", 0, 1, false, 0, 0, 7000, 100, 0, true},
        {"negative is a query", -4, 1, false, 0, 0, 7000, 100, -4, true},
        {"query without access", 0, 2, true, 0, 0, 7000, 100, 0, true},
        {"absolute", 2, 1, false, 1000, 0, -2000, 100, 2, false},
        {"relative to top", 3, 1, false, 1000, 0, 48000, 100, 3, false},
        {"bottom sense from top", 4, 1, false, 1000, 0, 48000, 50100, 4, false},
        {"bottom sense from bottom", 5, 1, false, 1000, 0, 28000, 30100, 5, false},
        {"home", 1, 1, false, 1000, 0, -2000, 100, 1, false},
        {"above 5 homes", 9, 1, false, 1000, 0, -2000, 100, 1, false},
        {"valve tool", 3, 2, false, 29606, 29606, -2000, 100, 3, true},
        {"beam tool", 2, 3, false, 29606, 29606, -2000, 100, 2, true},
        {"held by another client", 3, 1, true, 29603, 29603, -2000, 100, 3, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the allocation that module may still hold from the round before; otherwise the
        // next move would be refused with 29603.
        ConcurrentTransportHost::ResetDevice();
        if (c.heldByModule)
            module.Run(new ConcurrTrnspAct_Allocate(1, 0, false, -1, -1));
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            device.currentPosition = TransportPosState(1, c.tool, "Vial", ODF_LocationAddress(1, 1));
            device.zState = {};
            device.zState.StateOK = true;
            device.zState.current = 7000;
            device.zState.top = 50000;
            device.zState.bottom = 30000;
        });
        const ReturnedAction result =
            sampler.Run(new ConcurrTrnspAct_MoveToolNeedle(0, ZAxisNcbCmd(c.subCmd, -2000, 100, 500, 20, 5, 300, 200)));
        EXPECT_EQ(result.reply, c.reply);
        EXPECT_EQ(result.errorEvent, c.errorEvent);
        EXPECT_EQ(result.needleResult.ZPos_um, c.zPos);
        EXPECT_EQ(result.needleResult.ZPosBtmSenseLowest_um, c.lowest);
        EXPECT_EQ(result.needleResult.SubCmd, c.resultSubCmd);
        EXPECT_EQ(result.traceEntries, c.reply == 1000 ? moveFailed : Entries());
        bool stateOk = false;
        // StateOK was set to true before the job, so false here shows that a move was really
        // tried; a refusal leaves it true.
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) { stateOk = device.zState.StateOK; });
        EXPECT_EQ(stateOk, c.stateOkAfter);
        EXPECT_EQ(Handles().size(), c.heldByModule ? 1u : 0u) << "the job's own allocation ends with it";
    }
}
