#include "ActionDeviceTransport.h"
#include "BedFunctionalLocations.h"
#include "CalibJob.h"
#include "ConcurrentTransportHost.h"
#include "ConcurrTrnspAct_CalibCmd.h"
#include "DeviceRobotCalibration.h"
#include "OpSeqActionSerial.h"
#include "PhysPosXYZ.h"
#include "RCP.h"
#include "ReferenceMarkScanData.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "SolenoidValveActionNotAborting.h"
#include "TransportJobFactories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace
{
using ConcurrentTransportJobsTest = ConcurrentTransportTest;
}  // namespace

// Without a bed configuration the bed manager knows no vessel: a move fails after the vessel query with
// the manager's reply and the event of an invalid position. The transport device is not hosted here: its
// initialisation comes back refused.
TEST_F(ConcurrentTransportJobsTest, QueriesAndRefusalsComeBeforeTheMove)
{
    ConcurrentTransportClient client(host.block.id());
    ConcurrentTransportClient module(host.block.id());
    const TransportPosState at(1, 2, "Vial", ODF_LocationAddress(1, 2));
    const TransportPosState elsewhere(3, 1, "Wash", ODF_LocationAddress(4, 4));
    // The wash position at its bed location, none without a bed configuration.
    const TransportPosState expandedWash(3, 1, "Needle-Wash", BedFunctionalLocations::unset());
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
        {"stop without access", [] { return new ConcurrTrnspAct_ControlFractionValve(0, true, false); }, true, 0, 0,
         false, ""},
        {"collect", [] { return new ConcurrTrnspAct_ControlFractionValve(0, true, true); }, false, 0, 0, true, ""},
        {"move query", [&] { return new ConcurrTrnspAct_MoveToPos(0, false, elsewhere, CTALP(), nullptr); }, true, 0, 0,
         false, at.toString()},
        {"move without access", [&] { return new ConcurrTrnspAct_MoveToPos(0, true, elsewhere, CTALP(), nullptr); },
         true, 29603, 29603, false, elsewhere.toString()},
        // Without an object device the wash port's rack is not configured: its functions have no location,
        // and the vessel query finds no drawer (RE_INVALID_DRAWER).
        {"move", [&] { return new ConcurrTrnspAct_MoveToPos(0, true, elsewhere, CTALP(), nullptr); }, false, 99003,
         29605, false, expandedWash.toString()},
        {"home without access", [] { return new ConcurrentTransportAction(ConcurrentTransportAction::KIND_HOME, "Home"); },
         true, 29603, 29603, false, ""},
        {"init without access",
         [] { return new ConcurrentTransportAction(ConcurrentTransportAction::KIND_INIT, "Init startup"); }, true, 0, 0,
         false, ""},
        {"init", [] { return new ConcurrentTransportAction(ConcurrentTransportAction::KIND_INIT, "Init startup"); }, false,
         OpSeqAction::RE_ABORTED, 0, false, ""},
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
        return new ConcurrTrnspAct_CalibCmd(0, std::make_unique<CalibJob>(CalibCmd(10, 3, 1, 2, 1, 4, 0, 0), ChangeId(5)));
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
        // Passed on, the calibration device answers: the command's scope does not exist, the job is done.
        {"command", command, false, false, DeviceRobotCalibration::RE_NO_SCOPE, 0},
        {"calibration job", job, false, false, 0, 0},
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

using ValveJob = RecordingValveDevice::Job;
constexpr int32_t OPEN = SolenoidValveActionNotAborting::JOB_OPEN;
constexpr int32_t CLOSE = SolenoidValveActionNotAborting::JOB_CLOSE;

// The valve job switches valve 1 of the valve device 1 and keeps the state the valve reached; a valve
// that fails to switch keeps the old state and the job answers the valve's failure.
TEST_F(ConcurrentTransportJobsTest, TheValveJobSwitchesTheFractionValve)
{
    ConcurrentTransportClient client(host.block.id());
    const struct
    {
        bool openBefore;
        bool collect;
        int32_t valveReply;
        int32_t reply;
        bool openAfter;
        ValveJob job;
    } cases[] = {
        {false, true, 0, 0, true, {1, OPEN, 1}},
        {true, false, 0, 0, false, {1, CLOSE, 1}},
        {true, true, 0, 0, true, {1, OPEN, 1}},
        {false, true, SolenoidValveActionNotAborting::RE_NOT_PRESENT, SolenoidValveActionNotAborting::RE_NOT_PRESENT,
         false, {1, OPEN, 1}},
        {true, false, SolenoidValveActionNotAborting::RE_CURRENT_STUCK,
         SolenoidValveActionNotAborting::RE_CURRENT_STUCK, true, {1, CLOSE, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.openBefore) + " collect " + std::to_string(c.collect) + " valve reply " +
                     std::to_string(c.valveReply));
        ConcurrentTransportHost::ResetDevice();
        host.valves->SetReply(c.valveReply);
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            device.currentPosition = TransportPosState(1, TransportPosState::TOOL_FCVALVE, "Vial", ODF_LocationAddress());
            device.valveOpen = c.openBefore;
        });
        const ReturnedAction result = client.Run(new ConcurrTrnspAct_ControlFractionValve(0, true, c.collect));
        EXPECT_EQ(result.reply, c.reply);
        EXPECT_EQ(result.valveCollectMode, c.openAfter);
        bool open = !c.openAfter;
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) { open = device.valveOpen; });
        EXPECT_EQ(open, c.openAfter);
        EXPECT_EQ(host.valves->Jobs(), std::vector<ValveJob>{c.job});
    }
}

// Every abort start closes the valve at once; the trailing operations run once for all aborts seen,
// closing the valve only when it was opened again meanwhile. A valve job afterwards is the last one.
TEST_F(ConcurrentTransportJobsTest, AbortsCloseTheValveAtOnceAndRunTheTrailingOperationsOnce)
{
    ConcurrentTransportClient client(host.block.id());
    const ValveJob close{1, CLOSE, 1};
    const struct
    {
        const char* name;
        std::vector<std::string> steps;
        std::vector<ValveJob> closes;
        int32_t handled;
    } cases[] = {
        {"one abort", {"start", "done"}, {close}, 1},
        {"two aborts before one done", {"start", "start", "done", "done"}, {close, close}, 2},
        {"valve opened during the abort", {"start", "open", "done"}, {close, close}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConcurrentTransportHost::ResetDevice();
        for (const std::string& step : c.steps)
            ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
                if (step == "start")
                    device.abortStart();
                else if (step == "done")
                    device.abortDone();
                else
                    device.valveOpen = true;
            });
        int32_t current = 0, handled = 0;
        bool open = true;
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            current = device.AbortHandlingCounter_Current;
            handled = device.AbortHandlingCounter_Handled;
            open = device.valveOpen;
        });
        EXPECT_EQ(current, static_cast<int32_t>(std::count(c.steps.begin(), c.steps.end(), "start")));
        EXPECT_EQ(handled, c.handled);
        EXPECT_FALSE(open);
        ConcurrentTransportHost::OnDevice([](DeviceConcurrentTransport& device) {
            device.currentPosition = TransportPosState(1, TransportPosState::TOOL_FCVALVE, "Vial", ODF_LocationAddress());
        });
        EXPECT_EQ(client.Run(new ConcurrTrnspAct_ControlFractionValve(0, true, true)).reply, 0);
        std::vector<ValveJob> expected = c.closes;
        expected.push_back({1, OPEN, 1});
        EXPECT_EQ(host.valves->Jobs(), expected);
    }
}

// The home job and ROBOT:HOME move home on the device itself: the valve is closed as the arm leaves it,
// then the move fails at the vessel query, Home having no location while the built-in racks are not
// configured without an object device (RE_INVALID_DRAWER), and its handle is released.
TEST_F(ConcurrentTransportJobsTest, TheHomeJobMovesHomeOnTheDeviceItself)
{
    ConcurrentTransportClient client(host.block.id());
    ConcurrentTransportHost::OnDevice([](DeviceConcurrentTransport& device) {
        device.currentPosition = TransportPosState(1, TransportPosState::TOOL_FCVALVE, "Vial", ODF_LocationAddress());
        device.valveOpen = true;
    });
    const ReturnedAction home = client.Run(new ConcurrentTransportAction(ConcurrentTransportAction::KIND_HOME, "Home"));
    EXPECT_EQ(home.reply, 99003);
    EXPECT_EQ(host.valves->Jobs(), (std::vector<ValveJob>{{1, CLOSE, 1}}));
    EXPECT_TRUE(Handles().empty());

    host.valves->Clear();
    const CommandReply reply = client.Command(MakeCommand(DeviceConcurrentTransport::TOKEN_HOME, {}));
    EXPECT_EQ(reply.reply, 0);
    EXPECT_TRUE(WaitUntil([] { return Handles().empty(); }));
    bool idle = false;
    EXPECT_TRUE(WaitUntil([&] {
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) { idle = device.isIdle(0); });
        return idle;
    }));
    // The arm still carries the valve: the valve is closed again as it leaves.
    EXPECT_EQ(host.valves->Jobs(), (std::vector<ValveJob>{{1, CLOSE, 1}}));
}

// The transport move of each tool: the valve's and the needle's moves, the beam's indication at a beam
// translation of the position that the device keeps until the next beam move replaces it. The job's end
// reports the beam, the mark job centred on the detector at the same place.
TEST_F(ConcurrentTransportJobsTest, TheBeamIsMovedByItsIndicationAtABeamTranslationTheDeviceKeeps)
{
    ConcurrentTransportClient requester(host.block.id());
    const RCP rcp(0.01, 250.0);
    const CTALP tag("ROBOT:POS 1,3,1,1,1,2,3", 0);
    const struct
    {
        int32_t tool;
        PhysPosXYZ position;
        int32_t job;
        const char* destinationTool;
        // The x of the kept beam translation afterwards; 0: none yet.
        double beamX;
    } cases[] = {
        {TransportPosState::TOOL_NEEDLE, PhysPosXYZ(-90000.0, 150000.0, 42000.0, POSE_YT_AUTO), JOB_MOVE_SAMPLE_XY,
         "Needle-T", 0.0},
        {TransportPosState::TOOL_BEAM, PhysPosXYZ(-80000.0, 160000.0, 42000.0, POSE_YT_AUTO), JOB_REFMARK_INDICATEBEAM,
         "RflctnSensorBeam-T", -80000.0},
        {TransportPosState::TOOL_FCVALVE, PhysPosXYZ(-70000.0, 170000.0, 42000.0, POSE_YT_AUTO), JOB_MOVE_FCVALVE_XY,
         "FCValve-T", -80000.0},
        {TransportPosState::TOOL_BEAM, PhysPosXYZ(-60000.0, 180000.0, 41000.0, POSE_YT_AUTO), JOB_REFMARK_INDICATEBEAM,
         "RflctnSensorBeam-T", -60000.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.destinationTool);
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            OpSeqActionSerial* move = device.transportMoveJob(c.tool, c.position, rcp, tag, &requester);
            ASSERT_NE(move, nullptr);
            auto* transport =
                signalCast<ActionDeviceTransport>(move->findAction(ActionDeviceTransport::classId(), c.job, nullptr));
            ASSERT_NE(transport, nullptr);
            EXPECT_EQ(transport->RCT_Destination->tool().Name, c.destinationTool);
            EXPECT_DOUBLE_EQ(transport->RCT_Destination->xyz().x, c.position.x);
            EXPECT_DOUBLE_EQ(transport->RCT_Destination->rcp().Radius_corr, rcp.Radius_corr);
            EXPECT_EQ(transport->MoveCookie.toString(), tag.toString());
            EXPECT_EQ(transport->requester, &requester);
            if (auto* mark = signalCast<ActionDeviceTransport_ScanRefMark>(transport))
            {
                ASSERT_NE(mark->RefMarkScanData, nullptr);
                const RobotCoordTrans_ReflectionSensorDetector center = mark->RefMarkScanData->center();
                EXPECT_EQ(center.tool().Name, "RflctnSensorDetector-T");
                EXPECT_DOUBLE_EQ(center.xyz().y, c.position.y);
                EXPECT_DOUBLE_EQ(center.rcp().Theta_corr, rcp.Theta_corr);
            }
            move->free();
            if (c.beamX == 0.0)
            {
                EXPECT_EQ(device.beamTranslation, nullptr);
                return;
            }
            ASSERT_NE(device.beamTranslation, nullptr);
            EXPECT_STREQ(device.beamTranslation->name(), "RobotCoordTrans_ReflectionSensorBeam");
            EXPECT_DOUBLE_EQ(device.beamTranslation->xyz().x, c.beamX);
            EXPECT_DOUBLE_EQ(device.beamTranslation->rcp().Theta_corr, rcp.Theta_corr);
        });
    }
}

// The beam's job text names the detector tool, as every mark job's does.
TEST(ConcurrentTransportBeamJobTest, TheBeamIndicationsTextNamesTheDetectorAndTheTag)
{
    const CTALP tag("ROBOT:POS 1,3,1,1,1,2,3", 0);
    std::string jobText;
    OpSeqActionSerial* job = indicateBeamJob(
        RobotCoordTrans_ReflectionSensorBeam(PhysPosXYZ(-60000.0, 180000.0), RCP::zero()), tag, nullptr, jobText);
    EXPECT_EQ(jobText, "IndicateBeam RflctnSensorDetector-T " + tag.toString());
    job->free();
}
