/*
 * Tests the combined ramp move, in which several motors follow one common ramp and so arrive
 * together. The first tests call computeRamp directly with hand-made jobs and check the derived
 * ramp numbers. The fixture tests send whole moves through a requester to the device with two
 * simulated axes, tick the acquisition cycle until the move comes back, then compare positions,
 * ramp registers, trace lines and log buffers. Both axes need their index before a move is
 * accepted. The last test runs the shell commands with no device present.
 */
#include "BLDCCombinedRampMoveAction.h"
#include "BLDCCombinedRampTestSupport.h"
#include "BLDCDeviceTestSupport.h"
#include "MotorShellTestSupport.h"
#include "LockKey.h"
#include "OpSeqActionLocked.h"
#include "OSUtilSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;
using A = BLDCMotorAction;
using CRM = BLDCCombinedRampMoveAction;
using Dev = BLDCCombinedRampMoveOpSeqDev;
using D = BLDCMotorDrive;
using ReturnedMove = ReturnedCombinedMove;
// The expected numbers below fit a tick of 50 microseconds: a speed in counts per ms times 1000 *
// T, which is 0.05, gives counts per ramp tick, so 20 cnts/ms is 1 count per tick.
constexpr double T = BLDCRampRegisters::RAMP_TICK_S;

// Matches a part of a line, so callers can leave out changing text around the piece they look for.
bool Contains(const Lines& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Counts lines, not occurrences: a line that holds the text twice counts once.
size_t Count(const Lines& lines, const std::string& text)
{
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

}  // namespace

// ---- The ramp computation ----

struct RampCase
{
    // Printed with each failed expectation, since all cases run through the same loop.
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> distances;  // start, end per motor
    // The speed and acc of a case apply to each of its motors; scale is the device's speed scale
    // as a fraction, 1.0 being full speed.
    double speed;
    double acc;
    double scale;
    // From here on the fields are expected results: the longest travel, the lowest limits on that
    // virtual distance, and the two integers for the ramp generator.
    int32_t virtualDistance;
    double vMin;
    double aMin;
    int32_t speedValue;
    int32_t divider;
};

TEST(BLDCCombinedRampComputation, TheCommonRampFollowsTheSlowestMovingMotor)
{
    // Worked for 150 cnts/ms and 10 cnts/ms^2: 150 * 0.05 = 7.5 is cut to a speed value of 7, and
    // 1 / (10 * 1e6 * T * T) = 1 / 0.025 gives the divider 40. At half scale 3.75 is cut to 3 and
    // the divider doubles to 80. The divider is held within 1 and 65535 and the speed value is at
    // least 1. In the last case 4294967306.5 keeps its low 32 bits, which are 10. With no travel
    // at all, fixed values of 1000 stand in for distance, speed and acceleration.
    const RampCase cases[] = {
        {"all distances 0", {{0, 0}, {5, 5}}, 150, 10, 1.0, 1000, 1000.0, 1000.0, 50, 1},
        {"one still, one moving", {{0, 0}, {0, 4000}}, 150, 10, 1.0, 4000, 150.0, 10.0, 7, 40},
        {"half speed scale", {{0, 0}, {0, 4000}}, 150, 10, 0.5, 4000, 150.0, 10.0, 3, 80},
        {"half the distance doubles the limits", {{0, 2000}, {4000, 0}}, 150, 10, 1.0, 4000, 150.0, 10.0, 7, 40},
        {"very small acceleration", {{0, 4000}}, 150, 1e-6, 1.0, 4000, 150.0, 1e-6, 7, 65535},
        {"very large acceleration", {{0, 4000}}, 150, 1e6, 1.0, 4000, 150.0, 1e6, 7, 1},
        {"slow speed gives at least 1", {{0, 4000}}, 1.0, 10, 1.0, 4000, 1.0, 10.0, 1, 40},
        {"64-bit speed taken as 32 bits", {{0, 4000}}, (4294967296.0 + 10.5) / (1000.0 * T), 10, 1.0, 4000,
         (4294967296.0 + 10.5) / (1000.0 * T), 10.0, 10, 40},
    };
    for (const RampCase& c : cases)
    {
        // A fresh job list per case is needed because computeRamp writes its results back into the
        // jobs.
        std::vector<CombinedRampMotorJob> jobs;
        for (const auto& [start, end] : c.distances)
        {
            CombinedRampMotorJob job = CombinedRampJob(nullptr, start, end, c.speed, c.acc);
            // The ramp is computed from the Act fields, so they are set here by hand.
            job.ActSpeed_Max_CntsPerMs = c.speed;
            job.ActAcc_CntsPerMsMs = c.acc;
            jobs.push_back(job);
        }
        const Dev::Ramp ramp = Dev::computeRamp(jobs, c.scale, T);
        EXPECT_EQ(c.virtualDistance, ramp.virtualDistance) << c.what;
        EXPECT_DOUBLE_EQ(c.vMin, ramp.vMin) << c.what;
        EXPECT_DOUBLE_EQ(c.aMin, ramp.aMin) << c.what;
        EXPECT_EQ(c.speedValue, ramp.speedValue) << c.what;
        EXPECT_EQ(c.divider, ramp.divider) << c.what;
        // The adjusted values are what the generator really runs: speed value per ramp tick, one count per
        // tick more every divider ticks.
        EXPECT_DOUBLE_EQ(ramp.speedValue / (T * 1000.0), ramp.vAdjusted) << c.what;
        // With divider 40 this is 1 / (40 * 0.0025) = 10 cnts/ms^2, and with divider 80 it is 5.
        // The speed above is 7 / 0.05 = 140 cnts/ms, less than the 150 asked for, because the
        // speed value was cut to a whole number.
        EXPECT_DOUBLE_EQ(1.0 / (ramp.divider * 1e6 * T * T), ramp.aAdjusted) << c.what;
        for (const CombinedRampMotorJob& job : jobs)
        {
            // The factor maps the virtual distance to the motor's own: 2000 counts on a ramp of
            // 4000 give 0.5, so that motor runs at half the ramp's speed and acceleration and ends
            // at the same moment.
            const double f = job.VirtDistToRealDistScaleFactor;
            EXPECT_DOUBLE_EQ(static_cast<double>(job.Dist_Cnts) / ramp.virtualDistance, f) << c.what;
            EXPECT_DOUBLE_EQ(f * ramp.vAdjusted, job.AdaptedSpeed_MaxCntsPerMs) << c.what;
            EXPECT_DOUBLE_EQ(f * ramp.aAdjusted, job.AdaptedAcc_CntsPerMsMs) << c.what;
        }
    }
}

TEST(BLDCCombinedRampComputation, AStillMotorDoesNotLimitTheRampAndTheMonitorNamesItsBits)
{
    std::vector<CombinedRampMotorJob> jobs = {CombinedRampJob(nullptr, 0, 0, 0, 0),
                                              CombinedRampJob(nullptr, 0, 4000, 0, 0)};
    // Limits far below those of the moving motor: if the still motor were counted, vMin would be
    // 0.001 instead of 100.
    jobs[0].ActSpeed_Max_CntsPerMs = 0.001;
    jobs[0].ActAcc_CntsPerMsMs = 0.001;
    jobs[1].ActSpeed_Max_CntsPerMs = 100;
    jobs[1].ActAcc_CntsPerMsMs = 10;
    const Dev::Ramp ramp = Dev::computeRamp(jobs, 1.0, T);
    EXPECT_EQ(0.0, jobs[0].VirtDistToRealDistScaleFactor);
    EXPECT_DOUBLE_EQ(100.0, ramp.vMin);
    // 100 cnts/ms * 0.05 = 5 counts per ramp tick.
    EXPECT_EQ(5, ramp.speedValue);
    EXPECT_EQ(0.0, jobs[0].AdaptedSpeed_MaxCntsPerMs);

    using MS = Dev::CombinedRampMonitorState;
    // No bit set leaves the bare prefix, 0x7F names all seven states in bit order, and a mixture
    // lists just the bits that are set.
    EXPECT_EQ("CRM-Mon= ", Dev::monitorStateText(0));
    EXPECT_EQ("CRM-Mon= move-|CRM term.|motors term.|terminated|arrived|blocked|ERR FAIL|",
              Dev::monitorStateText(0x7F));
    EXPECT_EQ("CRM-Mon= move-|ERR FAIL|", Dev::monitorStateText(MS::MOVE | MS::FAILURE));
}

TEST(BLDCCombinedRampComputation, ThePerMotorTextsKeepTheirUnitsAsTheyAre)
{
    // A job without an axis prints an empty motor name, which is why the texts below start with
    // Motor ''.
    std::vector<CombinedRampMotorJob> jobs = {CombinedRampJob(nullptr, 0, 4000, 150, 10)};
    jobs[0].Current_mA = 1250;
    jobs[0].ActSpeed_Max_CntsPerMs = 150;
    jobs[0].ActAcc_CntsPerMsMs = 10;
    jobs[0].ActCurrent_mA = 1250;
    (void)Dev::computeRamp(jobs, 1.0, T);
    // Finding the text at position 0 compares the beginning only; the transient monitor
    // configuration that follows it is not pinned here.
    EXPECT_EQ(0u, jobs[0].paramsText().find(
                      "Motor '' Params: Pos_Start_Cnts=0cnts, Pos_End_Cnts=4000cnts\n"
                      " Speed_Max_CntsPerMs=150, CtrlrSpeedReserveFactor=1.5cnts/ms, Acc_CntsPerMsMs=10cnts/ms^2, "
                      "Current_mA=1250\n"
                      " ActSpeed_Max_CntsPerMs=150cnts/ms, ActAcc_CntsPerMsMs=10cnts/ms^2, ActCurrent_mA=1250\n"
                      " Trans. mon. conf.="));
    // The ramp text shows both speeds: the 150 that the motor allows and the 140 left after 7.5
    // counts per tick were cut to 7.
    EXPECT_EQ("Motor '' Ramp comp.: Dist_Cnts=4000cnts, VirtDistToRealDistScaleFactor=1\n"
              " VirtSpeed_Max_CntsPerMs=150cnt/ms, VirtAccel_CntsPerMsMs=10cnts/ms^2\n"
              " AdaptedSpeed_MaxCntsPerMs=140cnt/ms, AdaptedAcc_CntsPerMsMs=10cnts/ms^2",
              jobs[0].rampText());
}

// ---- The device with two axes ----

// The two axes and the combined-ramp device in one host, in a block of the trace server, with both
// indexes found; the acquisition cycle is ticked by the test.
class BLDCCombinedRampTest : public ::testing::Test
{
protected:
    // Turns on the stream output of the three device scopes before a test body runs; the tests
    // look for those lines in the block's output.
    BLDCCombinedRampTest()
    {
        block.Run([] {
            for (const char* scope : {"BLDCCombinedRampMoveDevice", "BLDCCombinedRampMoveDeviceMonitor",
                                      "BLDCCombinedRampMoveDeviceLogging"})
                TraceServer::ExecuteCommand(std::string("set ") + scope + " stream");
        });
    }
    // A failed ASSERT leaves this helper only, not the calling test, which then runs on with an
    // axis that may lack its index.
    void FindIndexes()
    {
        for (int32_t motor : {1, 2})
            ASSERT_EQ(A::RA_DONE, cell.Finish(new A(motor, A::FIND_INDEX, 100)).reply);
    }
    // Executes the move and, unless told not to, ticks until it is back (bounded), each tick taken by the
    // host before the next; counts the ticks.
    ReturnedMove Move(CRM* action, bool ticking = true)
    {
        // The count is taken before sending, so the reply to this move is the entry at that
        // position, whatever earlier moves have returned.
        const size_t before = requester.Returned().size();
        OSUtil::Send(action, requester.pid);
        ticks = 0;
        EXPECT_TRUE(WaitUntil([&] {
            if (ticking)
            {
                cell.Tick();
                cell.InHost(*cell.one, [] {});
            }
            ++ticks;
            return requester.Returned().size() > before;
        })) << "the combined move did not come back";
        const std::vector<ReturnedMove> returned = requester.Returned();
        // After a timeout an empty result is handed back instead of reading past the end, and the
        // caller's own checks then fail.
        return returned.size() > before ? returned[before] : ReturnedMove{};
    }
    // The ends are travel distances for a relative move and target positions for an absolute one.
    // Both motors get the same speed and an acceleration of 10 cnts/ms^2.
    CRM* TwoAxes(int32_t job, int32_t end1, int32_t end2, double speed = 100)
    {
        auto* action = new CRM(job);
        action->addMotorJob(CombinedRampJob(cell.one.get(), 0, end1, speed, 10));
        action->addMotorJob(CombinedRampJob(cell.two.get(), 0, end2, speed, 10));
        return action;
    }
    // The position is read inside the axis's host, like the other accesses to device state in
    // these tests.
    int32_t Position(BLDCMotorOpSeqDev& axis)
    {
        int32_t position = 0;
        cell.InHost(axis, [&] { position = axis.getDrive().getDrivePosition(); });
        return position;
    }
    // The block's lines once the device's last line of the move has come.
    Lines LinesOf(const ReturnedMove& move)
    {
        // The UMID makes the awaited line unique to this move, so the last line of an earlier move
        // does not end the wait.
        const std::string finished = "BLDCCRMDev: Finished: UMID=" + std::to_string(move.umid) + ":";
        EXPECT_TRUE(WaitUntil([&] { return Contains(block.Lines(), finished); })) << finished;
        return block.Lines();
    }
    // An absent buffer gives no entries, so an expectation of an empty log also holds when nothing
    // has created the buffer.
    Lines CrmLog(const char* name)
    {
        bool found = false;
        cell.InHost(*cell.one, [&] { found = cell.crm->findBuffer(name) != nullptr; });
        return found ? cell.diag.entries(name) : Lines{};
    }
    // Each axis has its own buffers: the axis name is appended to the given prefix.
    Lines AxisLog(BLDCMotorOpSeqDev& axis, const std::string& name)
    {
        bool found = false;
        cell.InHost(axis, [&] { found = axis.findBuffer(name + axis.getName()) != nullptr; });
        return found ? cell.diag.entries(name + axis.getName()) : Lines{};
    }

    // The order of these members matters: cell and requester are built from block.block, so block
    // must come before them, and destruction runs the other way round.
    TraceServerFixture server;
    TraceTestBlock block{"BLDCCombinedRampTest"};
    BLDCCell cell{block.block, 0, true};
    CRMRequester requester{block.block};
    int ticks = 0;
};

TEST_F(BLDCCombinedRampTest, TwoAxesStartRampAndArriveTogetherAndEachLogsTheMove)
{
    FindIndexes();
    // Bits of the ramp control that the transition to run mode overwrites.
    constexpr uint32_t OTHER_BITS = 0x0155;
    // The bits are planted before recording starts, so the first recorded write is the device's
    // own.
    cell.fpga.fpga.SetRegister32(BLDCRampRegisters::CONTROL, OTHER_BITS);
    cell.fpga.fpga.recordWrites(BLDCRampRegisters::CONTROL);
    // 20 cnts/ms: one count per ramp tick, 40 control ticks for the 4000 counts.
    const ReturnedMove move = Move(TwoAxes(CRM::CRM_MOVE_RELATIVE, 0, 4000, 20));
    EXPECT_EQ(A::RA_DONE, move.reply);
    EXPECT_EQ(D::BLDCMD_TM_RESFL_NONE, move.flag);
    EXPECT_EQ(0, Position(*cell.one));
    EXPECT_EQ(4000, Position(*cell.two));
    // D = 4000 at 20 cnts/ms and 10 cnts/ms^2: 1 count per ramp tick, divider 40.
    EXPECT_EQ(4000u, cell.fpga.fpga.GetRegister32(BLDCRampRegisters::END));
    // 20 cnts/ms * 0.05 = 1 count per ramp tick, which loses nothing to rounding.
    EXPECT_EQ(1u, cell.fpga.fpga.GetRegister32(BLDCRampRegisters::SPEED));
    EXPECT_EQ(40u, cell.fpga.fpga.GetRegister32(BLDCRampRegisters::DIVIDER));
    EXPECT_EQ(0u, cell.fpga.fpga.GetRegister32(BLDCRampRegisters::CONTROL) & Dev::RAMP_RUNNING);
    // The transition writes bit 13 alone and clears bit 14; the start holds the ramp while it is set up,
    // then lets it run.
    const std::vector<uint32_t> transition = cell.fpga.fpga.writes();
    // Guards the begin() + 4 below, which must not run past the recorded writes.
    ASSERT_GE(transition.size(), 4u);
    EXPECT_EQ((std::vector<uint32_t>{Dev::RAMP_HOLD_13, Dev::RAMP_HOLD_13, Dev::RAMP_HOLD_13 | Dev::RAMP_HOLD_14,
                                     Dev::RAMP_RUNNING}),
              std::vector<uint32_t>(transition.begin(), transition.begin() + 4));
    EXPECT_EQ("[AxisOne,PSu=0Cnts,PCu=0Cnts,PTu=0Cnts][AxisTwo,PSu=0Cnts,PCu=4000Cnts,PTu=4000Cnts],RF=BLDCMD_TM_RESFL_NONE",
              move.result);

    // The trace lines are awaited separately, because the reply can reach the requester before the
    // last line reaches the block.
    const Lines lines = LinesOf(move);
    const std::string umid = std::to_string(move.umid);
    EXPECT_TRUE(Contains(lines, "BLDCCRMDev: action: UMID=" + umid + ": CRM_MOVE_RELATIVE"));
    EXPECT_TRUE(Contains(lines, "BLDCCRMDev: initial transition to run-mode required..."));
    EXPECT_TRUE(Contains(lines, "BLDCCRMDev: setting run-mode params..."));
    EXPECT_TRUE(Contains(lines, "Common ramp params: virtDist_Cnts=4000cnts\n"));
    // Every tenth once on the way; 0 % also before the move and 100 % again when it has ended.
    for (int percent = 10; percent <= 90; percent += 10)
        EXPECT_EQ(1u, Count(lines, "BLDCCRMDev: " + std::to_string(percent) + "% progress...")) << percent;
    EXPECT_TRUE(Contains(lines, "BLDCCRMDev: 100% progress..."));
    EXPECT_TRUE(Contains(lines, "BLDCCRMDev: move done: UMID=" + umid + ": CRM_MOVE_RELATIVE [AxisOne,"));
    EXPECT_TRUE(Contains(lines, " [AxisTwo,PSc=0cnts,PCc=4000cnts,PTc=4000cnts,TMF='"));
    EXPECT_TRUE(Contains(lines, "',CMF='"));
    EXPECT_TRUE(Contains(lines, "BLDCCRMDev: Finished: UMID=" + umid + ": CRM_MOVE_RELATIVE, Reply=0"));

    const Lines actions = CrmLog("BLDCCRMACTLOG");
    ASSERT_EQ(2u, actions.size());
    // The start entry shows both axes still at 0 with the target of 4000 already set; the end
    // entry repeats the result text of the returned move.
    EXPECT_EQ(umid + ",start,CRM_MOVE_RELATIVE,'[AxisOne,PSu=0Cnts,PCu=0Cnts,PTu=0Cnts][AxisTwo,PSu=0Cnts,PCu=0Cnts,"
                     "PTu=4000Cnts]',",
              actions[0]);
    EXPECT_EQ(umid + ",end,CRM_MOVE_RELATIVE,'" + move.result + "',RA_DONE", actions[1]);
    // A move that ends well writes nothing to the event log, nor to the failure log of either axis
    // below.
    EXPECT_TRUE(CrmLog("BLDCCRMEVENT").empty());
    for (BLDCMotorOpSeqDev* axis : {cell.one.get(), cell.two.get()})
    {
        const Lines log = AxisLog(*axis, "BLDCDAMV_S_");
        ASSERT_EQ(7u, log.size()) << axis->getName();
        EXPECT_EQ(umid + ",J=CRM_MOVE_RELATIVE,RSJ=RA_DONE,RSD=RA_DONE", log[0]);
        EXPECT_TRUE(AxisLog(*axis, "BLDCDAMVFAIL_S_").empty());
    }

    // Both in RUN mode now: no transition, and a relative share from 1300 ends at 1800.
    cell.Run([&] { cell.responderTwo.setPosition(1300); });
    cell.Tick();
    // Without clearing, the transition line of the first move would still be found and the check
    // for its absence would fail.
    block.output.Clear();
    // Starts a new record, so that its first entries are those of the second move.
    cell.fpga.fpga.recordWrites(BLDCRampRegisters::CONTROL);
    auto* action = new CRM(CRM::CRM_MOVE_RELATIVE);
    // The second axis moves alone this time; a combined move may consist of a single motor.
    action->addMotorJob(CombinedRampJob(cell.two.get(), 0, 500, 100, 10));
    const ReturnedMove relative = Move(action);
    EXPECT_EQ(A::RA_DONE, relative.reply);
    EXPECT_EQ(1800, Position(*cell.two));
    const Lines relativeLines = LinesOf(relative);
    EXPECT_FALSE(Contains(relativeLines, "initial transition to run-mode required..."));
    const std::vector<uint32_t> start = cell.fpga.fpga.writes();
    ASSERT_GE(start.size(), 2u);
    // In run mode already, the device goes straight to holding with both bits and then starting;
    // the two writes of bit 13 alone, seen in the first move, are gone.
    EXPECT_EQ((std::vector<uint32_t>{Dev::RAMP_HOLD_13 | Dev::RAMP_HOLD_14, Dev::RAMP_RUNNING}),
              std::vector<uint32_t>(start.begin(), start.begin() + 2));
    EXPECT_TRUE(Contains(relativeLines, "BLDCCRMDev: setting run-mode params..."));
}

TEST_F(BLDCCombinedRampTest, EveryMotorEndsWithinOneControlTickOfTheRampEnd)
{
    FindIndexes();
    // The ramp's end is the first tick after which the generator has cleared its running bit; the move's
    // end the first tick after which the device is idle again (asked on the host thread, behind the
    // tick's channel signal).
    OSUtil::Send(TwoAxes(CRM::CRM_MOVE_ABSOLUTE, 3000, -2000), requester.pid);
    // The device is idle and the running bit clear before the move is picked up too, so neither
    // end may be recorded until the device has once been seen busy.
    bool started = false;
    int rampEndTick = -1;
    int moveEndTick = -1;
    int tick = 0;
    EXPECT_TRUE(WaitUntil([&] {
        cell.Tick();
        ++tick;
        bool idle = true;
        cell.InHost(*cell.one, [&] { idle = cell.crm->isIdle(0); });
        const bool running = (cell.fpga.fpga.GetRegister32(BLDCRampRegisters::CONTROL) & Dev::RAMP_RUNNING) != 0;
        started = started || !idle;
        // Only the first tick without the running bit is kept; later ones must not overwrite it.
        if (started && !running && rampEndTick < 0)
            rampEndTick = tick;
        if (started && idle)
            moveEndTick = tick;
        return moveEndTick > 0;
    }));
    ASSERT_GT(rampEndTick, 0);
    // The device may need one more control tick to notice that the generator has stopped.
    EXPECT_LE(moveEndTick - rampEndTick, 1);
    EXPECT_EQ(3000, Position(*cell.one));
    EXPECT_EQ(-2000, Position(*cell.two));
}

// Each refusal has its own code: an axis without an index, the same axis twice, an unknown job
// number, a drive owned by someone else, and a device that is aborting.
TEST_F(BLDCCombinedRampTest, RefusedMovesFinishAtOnceAndWriteNoRampRegister)
{
    ASSERT_EQ(A::RA_DONE, cell.Finish(new A(1, A::FIND_INDEX, 100)).reply);
    // Axis two has no index yet.
    EXPECT_EQ(CRM::RE_SOME_MOTOR_NOT_SEEN, Move(TwoAxes(CRM::CRM_MOVE_ABSOLUTE, 10, 10)).reply);
    ASSERT_EQ(A::RA_DONE, cell.Finish(new A(2, A::FIND_INDEX, 100)).reply);

    auto* twice = new CRM(CRM::CRM_MOVE_ABSOLUTE);
    twice->addMotorJob(CombinedRampJob(cell.one.get(), 0, 10, 100, 10));
    twice->addMotorJob(CombinedRampJob(cell.one.get(), 0, 20, 100, 10));
    EXPECT_EQ(CRM::RE_INVALID_JOBS, Move(twice).reply);
    EXPECT_EQ(A::RE_ABORTED, Move(TwoAxes(7, 10, 10)).reply);

    // A drive owned elsewhere: the drive taken before it is released again.
    int owner = 0;
    // The address of the local variable serves as the owner's identity, so the release below has
    // to pass the same address.
    cell.InHost(*cell.two, [&] { cell.two->getDrive().allocate(&owner); });
    EXPECT_EQ(CRM::RE_CONCURRENCY, Move(TwoAxes(CRM::CRM_MOVE_ABSOLUTE, 10, 10)).reply);
    // Starting from -1 makes the check fail if the count was never fetched.
    int32_t held = -1;
    cell.InHost(*cell.one, [&] { held = cell.one->getDrive().allocationCount(cell.crm.get()); });
    EXPECT_EQ(0, held);
    cell.InHost(*cell.two, [&] { cell.two->getDrive().release(&owner); });

    // A start while the device aborts.
    cell.InHost(*cell.one, [&] { cell.crm->abortStart(); });
    EXPECT_EQ(A::RE_ABORTED, Move(TwoAxes(CRM::CRM_MOVE_ABSOLUTE, 10, 10)).reply);
    cell.InHost(*cell.one, [&] { cell.crm->abortDone(); });

    // No move was accepted in this test, so the four registers still hold their initial 0.
    for (uint32_t address : {BLDCRampRegisters::CONTROL, BLDCRampRegisters::DIVIDER, BLDCRampRegisters::SPEED,
                             BLDCRampRegisters::END})
        EXPECT_EQ(0u, cell.fpga.fpga.GetRegister32(address)) << std::hex << address;
    const Lines actions = CrmLog("BLDCCRMACTLOG");
    // Five moves were refused but four are logged: the fourth entry is the concurrency refusal, so
    // the move sent during the abort leaves no entry.
    ASSERT_EQ(4u, actions.size());
    EXPECT_NE(std::string::npos, actions[0].find(",FAIL,CRM_MOVE_ABSOLUTE,'',RE_SOME_MOTOR_NOT_SEEN"));
    EXPECT_NE(std::string::npos, actions[3].find(",FAIL,CRM_MOVE_ABSOLUTE,'',RE_CONCURRENCY"));
    EXPECT_EQ(4u, CrmLog("BLDCCRMEVENT").size());
}

TEST_F(BLDCCombinedRampTest, AMotorWhoseDriveStatusShowsAnErrorRefusesTheMove)
{
    FindIndexes();
    // A standing motor that carries more than 100 mA for 50 ms deviates from its position.
    cell.InHost(*cell.two, [&] {
        // The configuration is read, changed and written back, which keeps its other limits as
        // they were.
        ContinuousMonitorConfig config = cell.two->getDrive().getContinuousMonitorConfig();
        config.PosDev_CurrentLimit_mA = 100;
        config.PosDevTimeout_ms = 50.0;
        cell.two->getDrive().setContinuousMonitorConfig(config);
        cell.two->getDrive().setPositionModeWithCurrent(0, 1500);
    });
    // The error appears only after the 50 ms have passed in ticks, so the move is not sent before
    // the status bit is set.
    ASSERT_TRUE(WaitUntil([&] {
        cell.Tick();
        uint32_t status = 0;
        cell.InHost(*cell.two, [&] { status = cell.two->getDrive().getDriveStatus(); });
        return (status & D::DriveStatusFlags::ERR_POSDEV) != 0;
    }));
    // Sent without ticks: the refusal has to come from the check at the start and not from a later
    // control cycle.
    EXPECT_EQ(CRM::RE_SOME_MOTOR_CM_ERROR, Move(TwoAxes(CRM::CRM_MOVE_ABSOLUTE, 10, 10), false).reply);
    EXPECT_EQ(0u, cell.fpga.fpga.GetRegister32(BLDCRampRegisters::END));
}

TEST_F(BLDCCombinedRampTest, TheLockedPairLocksTheDeviceAndEveryAxisButLeavesTheMoveOutside)
{
    const CombinedRampMotorJob first = CombinedRampJob(cell.one.get(), 0, 10, 100, 10);
    CombinedRampLockedPair one = CombinedRampLockedPair::make(CRM::CRM_MOVE_RELATIVE, first);
    EXPECT_EQ("CRMJob_M1", one.locked->getName());
    // One lock for the combined device and one for the axis; the pair with two axes below has
    // three.
    EXPECT_EQ(2u, one.locked->getLocks().size());
    CombinedRampLockedPair two =
        CombinedRampLockedPair::make(CRM::CRM_MOVE_ABSOLUTE, first, CombinedRampJob(cell.two.get(), 0, 10, 100, 10));
    EXPECT_EQ("CRMJob_M2", two.locked->getName());
    EXPECT_FALSE(two.locked->isFailIfLocked());
    EXPECT_EQ(CRM::CRM_MOVE_ABSOLUTE, two.action->job);
    ASSERT_EQ(2u, two.action->motorJobs.size());
    const std::set<LockKey>& locks = two.locked->getLocks();
    ASSERT_EQ(3u, locks.size());
    // The casts to the common base are needed because the elements of a braced list in a loop must
    // share one type.
    for (OpSeqDeviceGeneric* device : {static_cast<OpSeqDeviceGeneric*>(cell.crm.get()),
                                       static_cast<OpSeqDeviceGeneric*>(cell.one.get()),
                                       static_cast<OpSeqDeviceGeneric*>(cell.two.get())})
        EXPECT_EQ(1u, locks.count(LockKey{device, 0, ""})) << device->getName();
    EXPECT_NE(std::string::npos, two.locked->printParams("").find("CRMJob_M2"));
    // The locked action does not contain the move, so it does not print it; the pair hands both
    // out side by side.
    EXPECT_EQ(std::string::npos, two.locked->printParams("").find("BLDCCombinedRampMoveAction"));
    for (CombinedRampLockedPair* pair : {&one, &two})
    {
        // Neither part was sent to a device, so the test frees both itself, each on its own.
        pair->locked->free();
        pair->action->free();
    }
}

TEST_F(BLDCCombinedRampTest, ABlockedMotorOrOneWithTooLowACurrentStopsTheWholeMoveWithItsDriveResult)
{
    FindIndexes();
    struct Case
    {
        bool held;
        // the second motor's least current in its move for 50 ms (the drive reads a fixed 471 mA)
        int32_t lowCurrentLimit;
        int32_t reply;
        const char* result;
    };
    // In the first case the default current limit stays and the held motor is what fails. In the
    // second the motor runs freely, but the fixed 471 mA lies below the limit of 1000 mA.
    const Case cases[] = {
        {true, TransientMonitorConfig().CurrentLow_Limit_mA, D::RE_UNEXPECTED_BLOCKED, "RE_UNEXPECTED_BLOCKED"},
        {false, 1000, D::RE_LOW_CURRENT_MOVE, "RE_LOW_CURRENT_MOVE"},
    };
    for (const Case& c : cases)
    {
        // Also lets the motor go again for the second case, where held is false.
        cell.responderTwo.hold(c.held);
        // Taken anew for each case, because the move is relative and the first case leaves the
        // axis somewhere on its way.
        const int32_t startedAt = Position(*cell.one);
        // A long ramp: the second motor fails long before it would end.
        CRM* action = TwoAxes(CRM::CRM_MOVE_RELATIVE, 20000, 20000, 20);
        action->motorJobs[1].config.CurrentLow_Limit_mA = c.lowCurrentLimit;
        action->motorJobs[1].config.CurrentLowTimeOut_ms = 50;
        const ReturnedMove move = Move(action);
        // The reply is the failing drive's own result code and not a general code of the combined
        // move.
        EXPECT_EQ(c.reply, move.reply) << c.result;
        // The largest flag: the other motor was switched off in its move.
        EXPECT_EQ(D::BLDCMD_TM_RESFL_ABORTED, move.flag) << c.result;
        uint8_t modes[2] = {};
        cell.InHost(*cell.one, [&] {
            modes[0] = cell.one->getDrive().getMode();
            modes[1] = cell.two->getDrive().getMode();
        });
        EXPECT_EQ(D::PWM, modes[0]) << c.result;
        EXPECT_EQ(D::PWM, modes[1]) << c.result;
        const int32_t stoppedAt = Position(*cell.one);
        // The healthy axis must have left its start but not reached its end, which shows that it
        // was stopped on the way.
        EXPECT_GT(stoppedAt, startedAt) << c.result;
        EXPECT_LT(stoppedAt, startedAt + 20000) << c.result;
        // One line is expected in both logs of the combined device; the failing axis logs the same
        // code for the job and for its drive.
        const std::string end =
            std::to_string(move.umid) + ",FAIL,CRM_MOVE_RELATIVE,'" + move.result + "'," + c.result;
        EXPECT_TRUE(Contains(CrmLog("BLDCCRMACTLOG"), end)) << c.result;
        EXPECT_TRUE(Contains(CrmLog("BLDCCRMEVENT"), end)) << c.result;
        EXPECT_TRUE(Contains(AxisLog(*cell.two, "BLDCDAMVFAIL_S_"),
                             std::to_string(move.umid) + ",J=CRM_MOVE_RELATIVE,RSJ=" + c.result + ",RSD=" + c.result))
            << c.result;
    }
}

TEST_F(BLDCCombinedRampTest, TheShellSetsTheSpeedScaleWithinItsLimitsAndShutsTheMoveDown)
{
    struct Case
    {
        const char* argument;
        const char* line;
    };
    // The order counts: 0 and 250 are pulled to the limits of 1 and 100, then 50 is set, which the
    // empty argument reads back and the move below runs with.
    for (const Case& c : {Case{"0", "set CRM SpeedScale=1%"}, Case{"250", "set CRM SpeedScale=100%"},
                          Case{"50", "set CRM SpeedScale=50%"}, Case{"", "get CRM SpeedScale=50%"}})
    {
        // Drops the answers of earlier calls, so that only the present call can supply the line.
        block.output.Clear();
        EXPECT_EQ(TraceFunction::SUCCESS, CallShell(block, "BLDCCRM_SpeedScale", c.argument)) << c.argument;
        EXPECT_TRUE(WaitUntil([&] { return Contains(block.Lines(), c.line); })) << c.argument;
    }
    FindIndexes();
    // At 50 % the speed value halves.
    auto* action = TwoAxes(CRM::CRM_MOVE_RELATIVE, 0, 4000);
    const size_t before = requester.Returned().size();
    OSUtil::Send(action, requester.pid);
    // Shut down once the motors are on their way.
    EXPECT_TRUE(WaitUntil([&] {
        cell.Tick();
        return Position(*cell.two) > 0;
    }));
    // 100 cnts/ms would give 5 counts per tick; half of it is 2.5, cut to 2.
    EXPECT_EQ(2u, cell.fpga.fpga.GetRegister32(BLDCRampRegisters::SPEED));
    EXPECT_EQ(TraceFunction::SUCCESS, CallShell(block, "BLDCCRM_ShutDown", ""));
    EXPECT_TRUE(WaitUntil([&] {
        cell.Tick();
        return requester.Returned().size() > before;
    }));
    // A shutdown in mid-move is reported as an abort, both in the reply and in the result flag of
    // the motors.
    EXPECT_EQ(A::RE_ABORTED, requester.Returned()[before].reply);
    EXPECT_EQ(D::BLDCMD_TM_RESFL_ABORTED, requester.Returned()[before].flag);
}

TEST(BLDCCombinedRampShell, WithoutTheDeviceBothCommandsAnswerOneAndPrintNothing)
{
    // Only the trace server and a block are set up and no BLDCCell is built, so the commands find
    // no device to act on.
    TraceServerFixture server;
    TraceTestBlock block("BLDCCRMShellAlone");
    for (const char* name : {"BLDCCRM_ShutDown", "BLDCCRM_SpeedScale"})
    {
        EXPECT_EQ(TraceFunction::PARAMETER_ERROR, CallShell(block, name, "50")) << name;
        // the shell's echo and closing lines only
        EXPECT_TRUE(ShellAnswer(block.Command(std::string("call ") + name + "(50)")).empty()) << name;
    }
}
