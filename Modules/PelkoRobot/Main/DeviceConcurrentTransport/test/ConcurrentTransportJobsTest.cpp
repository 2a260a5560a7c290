#include "CalibJob.h"
#include "ConcurrTrnspAct_CalibCmd.h"
#include "ConcurrentTransportHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using ConcurrentTransportJobsTest = ConcurrentTransportTest;
}  // namespace

// The moves and the valve's switching need the bed configuration and the valve device, which this
// program does not have: a job that gets that far fails with RE_DEPENDENT_ACTION_FAILED.
TEST_F(ConcurrentTransportJobsTest, QueriesAndRefusalsComeBeforeTheMove)
{
    ConcurrentTransportClient client(host.block.id());
    ConcurrentTransportClient module(host.block.id());
    const TransportPosState at(1, 2, "Vial", ODF_LocationAddress(1, 2));
    const TransportPosState elsewhere(3, 1, "Needle-Wash", ODF_LocationAddress());
    using Make = std::function<ConcurrentTransportAction*()>;
    const struct
    {
        const char* name;
        Make make;
        bool heldByModule;
        int32_t reply;
        int32_t errorEvent;
        bool valveCollectMode;
        std::string target;
    } cases[] = {
        {"valve query", [] { return new ConcurrTrnspAct_ControlFractionValve(0, false, false); }, true, 0, 0, true, ""},
        {"collect without access", [] { return new ConcurrTrnspAct_ControlFractionValve(0, true, true); }, true, 29603,
         29603, true, ""},
        {"stop without access", [] { return new ConcurrTrnspAct_ControlFractionValve(0, true, false); }, true, 3, 0,
         false, ""},
        {"collect", [] { return new ConcurrTrnspAct_ControlFractionValve(0, true, true); }, false, 3, 0, true, ""},
        {"move query", [&] { return new ConcurrTrnspAct_MoveToPos(0, false, elsewhere, CTALP(), nullptr); }, true, 0, 0,
         false, at.toString()},
        {"move without access", [&] { return new ConcurrTrnspAct_MoveToPos(0, true, elsewhere, CTALP(), nullptr); },
         true, 29603, 29603, false, elsewhere.toString()},
        {"move", [&] { return new ConcurrTrnspAct_MoveToPos(0, true, elsewhere, CTALP(), nullptr); }, false, 3, 0, false,
         elsewhere.toString()},
        {"home without access", [] { return new ConcurrentTransportAction(ConcurrentTransportAction::KIND_HOME, "Home"); },
         true, 29603, 29603, false, ""},
        {"init without access",
         [] { return new ConcurrentTransportAction(ConcurrentTransportAction::KIND_INIT, "Init startup"); }, true, 0, 0,
         false, ""},
        {"init", [] { return new ConcurrentTransportAction(ConcurrentTransportAction::KIND_INIT, "Init startup"); }, false,
         3, 0, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConcurrentTransportHost::ResetDevice();
        if (c.heldByModule)
            module.Run(new ConcurrTrnspAct_Allocate(1, 0, false, -1, -1));
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            device.currentPosition = at;
            device.valveOpen = true;
        });
        const ReturnedAction result = client.Run(c.make());
        EXPECT_EQ(result.reply, c.reply);
        EXPECT_EQ(result.errorEvent, c.errorEvent);
        EXPECT_EQ(result.valveCollectMode, c.valveCollectMode);
        EXPECT_EQ(result.target, c.target);
        EXPECT_EQ(Handles().size(), c.heldByModule ? 1u : 0u) << "an implicit allocation ends with its job";
    }
}

TEST_F(ConcurrentTransportJobsTest, TheValveNeedsTheValveTool)
{
    ConcurrentTransportClient client(host.block.id());
    ConcurrentTransportHost::OnDevice([](DeviceConcurrentTransport& device) {
        device.currentPosition = TransportPosState(1, TransportPosState::TOOL_NEEDLE, "Vial", ODF_LocationAddress());
    });
    const ReturnedAction result = client.Run(new ConcurrTrnspAct_ControlFractionValve(0, true, true));
    EXPECT_EQ(result.reply, 29606);
    EXPECT_EQ(result.errorEvent, 29606);
}

// The calibration device of this program refuses its actions: a calibration job with access ends with
// that reply, one without access or while the valve collects never reaches it.
TEST_F(ConcurrentTransportJobsTest, CalibrationJobsNeedAccessAndTheValveClosed)
{
    ConcurrentTransportClient client(host.block.id());
    ConcurrentTransportClient module(host.block.id());
    using Make = std::function<ConcurrentTransportAction*()>;
    const Make command = [] { return new ConcurrTrnspAct_CalibCmd(0, CalibCmd(8, 3, 1, 2, 1, 4, 0, 0)); };
    const Make job = [] {
        return new ConcurrTrnspAct_CalibCmd(0, std::make_unique<CalibJob>(CalibCmd(10, 3, 1, 2, 1, 4, 0, 0), 5));
    };
    const struct
    {
        const char* name;
        Make make;
        bool heldByModule;
        bool valveOpen;
        int32_t reply;
        int32_t errorEvent;
    } cases[] = {
        {"command", command, false, false, OpSeqAction::RE_ABORTED, 0},
        {"calibration job", job, false, false, OpSeqAction::RE_ABORTED, 0},
        {"command while collecting", command, false, true, 29603, 29603},
        {"job while collecting", job, false, true, 29603, 29603},
        {"command without access", command, true, false, 29603, 29603},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConcurrentTransportHost::ResetDevice();
        if (c.heldByModule)
            module.Run(new ConcurrTrnspAct_Allocate(1, 0, false, -1, -1));
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) { device.valveOpen = c.valveOpen; });
        const ReturnedAction result = client.Run(c.make());
        EXPECT_EQ(result.reply, c.reply);
        EXPECT_EQ(result.errorEvent, c.errorEvent);
        EXPECT_EQ(Handles().size(), c.heldByModule ? 1u : 0u) << "an implicit allocation ends with its job";
    }
}
