/*
 * Sends the transport's commands as a controller would and checks the reply, the acknowledge, the
 * outputs and the handles left behind. Commands that start a job take a handle for it, which has
 * to disappear again whether the job is refused, runs, is dropped or meets an abort. Where a test
 * needs a certain position or valve state, it writes it into the device through OnDevice instead
 * of moving anything. The last test calls the static record builder directly and needs no device.
 */
#include "ConcurrentTransportHost.h"

#include "CalibCmd.h"
#include "DeviceRobotCalibration.h"
#include "EventController.h"
#include "OpSeqAction.h"
#include "ParElem.h"
#include "TestLockMaker.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using ConcurrentTransportCommandsTest = ConcurrentTransportTest;
using Device = DeviceConcurrentTransport;
constexpr int32_t INT = ParElem::TYPE_INT;
constexpr int32_t FIXED = ParElem::TYPE_FIXED;
constexpr int32_t STR = ParElem::TYPE_STR;

// ROBOT:POS with its two arguments and, when given, the location.
std::vector<CommandArg> PosArguments(int32_t posState, int32_t tool)
{
    // Command values travel as doubles, also for integer arguments.
    return {{INT, false, static_cast<double>(posState)}, {INT, false, static_cast<double>(tool)}};
}
// A calibration command's four arguments, the last one given.
std::vector<CommandArg> CalibArguments(int32_t last)
{
    // The first three values stay fixed, so the tests vary only the fourth, which selects the
    // variant.
    return {{INT, false, 2}, {INT, false, 1}, {INT, false, 4}, {INT, false, static_cast<double>(last)}};
}
std::vector<CommandArg> HitTestArguments()
{
    // Five inputs and one output. The reply lists all six in this order, so the result is its last
    // string.
    return {{INT, false, 2}, {INT, false, 1}, {INT, false, 4}, {INT, false, 7}, {INT, false, 0}, {INT}};
}
}  // namespace

// A command can be refused for its arguments or for lack of access. Either way the device must
// stay idle and the handle list must be as it was before.
TEST_F(ConcurrentTransportCommandsTest, RefusedCommandsStartNoJobAndLeaveNoHandle)
{
    ConcurrentTransportClient controller(host.block.id());
    ConcurrentTransportClient module(host.block.id());
    // The rows also fix the order of the checks: position, then tool, then access. Position 34
    // with tool 4 gives 29605 and not 29606, and position 40 gives 29605 even while the module
    // holds the robot. A calibration variant outside 0 to 5 gives 502, again before access is
    // looked at. The calibration state query is refused with 29603 although the robot is free.
    const struct
    {
        const char* name;
        bool robotHeldByModule;
        int32_t token;
        std::vector<CommandArg> arguments;
        int32_t reply;
    } cases[] = {
        {"position above 33", false, Device::TOKEN_POS, PosArguments(34, 1), 29605},
        {"tool above 3", false, Device::TOKEN_POS, PosArguments(1, 4), 29606},
        {"both above", false, Device::TOKEN_POS, PosArguments(34, 4), 29605},
        {"calibration state", false, Device::TOKEN_CALIB_STATE_QUERY, {{INT, false}, {INT, false}, {INT}}, 29603},
        {"arguments before access", true, Device::TOKEN_POS, PosArguments(40, 1), 29605},
        {"tool before access", true, Device::TOKEN_POS, PosArguments(0, 9), 29606},
        {"no access: move", true, Device::TOKEN_POS, PosArguments(1, 1), 29603},
        {"no access: valve", true, Device::TOKEN_FCVALVE, {{INT, false, 1}}, 29603},
        {"no access: needle", true, Device::TOKEN_ZAXIS_POS, {{FIXED, false, 2.5}}, 29603},
        {"calibration variant above 5", false, Device::TOKEN_CALIB_EXEC, CalibArguments(6), 502},
        {"negative calibration variant", false, Device::TOKEN_CALIB_EXEC, CalibArguments(-1), 502},
        {"calibration variant before access", true, Device::TOKEN_CALIB_EXEC, CalibArguments(-8), 502},
        {"no access: calibration execute", true, Device::TOKEN_CALIB_EXEC, CalibArguments(5), 29603},
        {"no access: calibration scan", true, Device::TOKEN_CALIB_SCAN, CalibArguments(20003), 29603},
        {"no access: hit test", true, Device::TOKEN_CALIB_TEST, HitTestArguments(), 29603},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row needs a device without handles; the module's allocation of an earlier row would
        // otherwise refuse the next one.
        ConcurrentTransportHost::ResetDevice();
        // Stays empty unless the module allocates, and then holds its one handle. Comparing with
        // it at the end shows both that the command left no handle and that the module kept its
        // own.
        std::vector<int32_t> before;
        if (c.robotHeldByModule)
            before = {module.Run(new ConcurrTrnspAct_Allocate(1, 0, false, -1, -1)).issuedHandle};
        const CommandReply reply = controller.Command(MakeCommand(c.token, c.arguments));
        EXPECT_EQ(reply.ack, 0);
        EXPECT_EQ(reply.reply, c.reply);
        // Starts as false, so the check passes only on the device's own answer.
        bool idle = false;
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) { idle = device.isIdle(0); });
        EXPECT_TRUE(idle);
        EXPECT_EQ(Handles(), before);
    }
}

// The queries only read state and need no allocation: the controller never allocates the robot
// here.
TEST_F(ConcurrentTransportCommandsTest, TheQueriesAnswerThePositionTheNeedleAndTheValve)
{
    ConcurrentTransportClient controller(host.block.id());
    ODF_LocationAddress location;
    location.Set(2, 3, 1, 4, 5);
    // The first row is a position state as constructed, answered as -1 and "Unknown". The needle's
    // height is answered in thousandths, cut towards zero: 12345 gives "12" and -1500 gives "-1",
    // not "-2".
    const struct
    {
        TransportPosState position;
        int32_t zCurrent;
        bool valveOpen;
        std::vector<std::string> position_;
        std::string z;
        std::string valve;
    } cases[] = {
        {TransportPosState(), 0, false, {"-1", "0", "0", "0", "0", "0", "0", "0", "Unknown"}, "0", "0"},
        {TransportPosState(1, 2, "Vial", location), 12345, true, {"1", "2", "2", "3", "1", "4", "5", "0", "Vial"}, "12",
         "1"},
        {TransportPosState(0, 1, "Home", ODF_LocationAddress()), -1500, false,
         {"0", "1", "0", "0", "0", "0", "0", "0", "Home"}, "-1", "0"},
    };
    // The outputs are the position state, the tool, the five numbers of the location, a
    // fixed-point value that is 0 in all rows, and the name.
    const std::vector<CommandArg> positionOutputs = {{INT}, {INT}, {INT}, {INT}, {INT}, {INT}, {INT}, {FIXED}, {STR}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position.toString());
        // All three values are set in one call on the device, so the queries see them together.
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            device.currentPosition = c.position;
            device.zState.current = c.zCurrent;
            device.valveOpen = c.valveOpen;
        });
        // Both position queries have to give the same answer for the same state.
        for (int32_t token : {Device::TOKEN_POS_QUERY, Device::TOKEN_ACT_POS_QUERY})
        {
            const CommandReply reply = controller.Command(MakeCommand(token, positionOutputs));
            EXPECT_EQ(reply.reply, 0);
            EXPECT_EQ(reply.outputs, c.position_);
        }
        const CommandReply z = controller.Command(MakeCommand(Device::TOKEN_ZAXIS_POS_QUERY, {{FIXED}}));
        EXPECT_EQ(z.reply, 0);
        // The element is read next, so a reply without outputs must end the test first.
        ASSERT_EQ(z.outputs.size(), 1u);
        EXPECT_EQ(z.outputs[0], c.z);
        const CommandReply valve = controller.Command(MakeCommand(Device::TOKEN_FCVALVE_QUERY, {{INT}}));
        EXPECT_EQ(valve.outputs, std::vector<std::string>{c.valve});
    }
}

// The reply tells what is not ready: 10 when the transport is away from home, 1 when the valve is
// open, and their sum 11 for both. The valve check ignores the location.
TEST_F(ConcurrentTransportCommandsTest, TheEndOfAnalysisChecksAnswerWhatIsNotReady)
{
    ConcurrentTransportClient controller(host.block.id());
    ODF_LocationAddress home;
    // The home location is the one whose first number is -1; the other location differs in that
    // number alone.
    home.Set(-1, 1, 1, 1, 1);
    ODF_LocationAddress away;
    away.Set(1, 1, 1, 1, 1);
    // The last two rows repeat earlier states with other arguments, 2 and 1, and expect the same
    // replies 11 and 10: the argument has no influence there.
    const struct
    {
        int32_t token;
        ODF_LocationAddress location;
        bool valveOpen;
        int32_t argument;
        int32_t reply;
    } cases[] = {
        {Device::TOKEN_ANAENDOK, home, false, 0, 0},   {Device::TOKEN_ANAENDOK, away, true, 0, 11},
        {Device::TOKEN_ANAENDOK, away, false, 0, 10},  {Device::TOKEN_ANAENDOK, home, true, 0, 1},
        {Device::TOKEN_VALVECLOSED, away, false, 0, 0}, {Device::TOKEN_VALVECLOSED, away, true, 1, 1},
        {Device::TOKEN_ANAENDOK, away, true, 2, 11},   {Device::TOKEN_ANAENDOK, away, false, 1, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.token) + " " + c.location.ToString() + " valve " +
                     std::to_string(c.valveOpen) + " argument " + std::to_string(c.argument));
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
            // Only the location is replaced; position state, tool and name keep their values and
            // do not matter to these checks.
            device.currentPosition.TRURC = c.location;
            device.valveOpen = c.valveOpen;
        });
        const CommandReply reply =
            controller.Command(MakeCommand(c.token, {{INT, false, static_cast<double>(c.argument)}}));
        EXPECT_EQ(reply.reply, c.reply);
        // A state that is not ready counts as a refusal, so any reply other than 0 comes without
        // acknowledge.
        EXPECT_EQ(reply.ack, c.reply == 0 ? 1 : 0);
    }
}

// The same wrong position is sent twice, once as from a sequencer list and once as from a host.
// Only the first may raise an event.
TEST_F(ConcurrentTransportCommandsTest, AFailedCommandOfASequencerListRaisesAccessDeniedInItsClientsGroup)
{
    ConcurrentTransportClient list(host.block.id());
    // The key under which the sequencer of this block is registered as a client: block 3 gives
    // -1003.
    const int32_t key = -1000 - host.block.id();
    // Overwriting is needed to make sure of group 4 even if the key is registered already.
    ConcurrentTransportHost::OnDevice(
        [&](DeviceConcurrentTransport& device) { device.queryAndRegisterClientECGroup(key, 4, true); });
    // Drops earlier events, since the list taken below must hold exactly one.
    host.block.events().Take();
    // The flag fromHost is what makes this a list's command; the arguments are those of the host's
    // command further down.
    const CommandReply reply =
        list.Command(MakeCommand(Device::TOKEN_POS, PosArguments(34, 1), /*fromHost=*/false));
    EXPECT_EQ(reply.reply, 29605);
    // The event is the general access denial 29603, although the reply names the real cause 29605.
    // No job was started, so its number is 0.
    EXPECT_EQ(host.block.events().Take(1), std::vector<std::string>{"E29603,0"});

    // From a host the failure is only answered.
    ConcurrentTransportClient controller(host.block.id());
    EXPECT_EQ(controller.Command(MakeCommand(Device::TOKEN_POS, PosArguments(34, 1))).reply, 29605);
    EXPECT_TRUE(host.block.events().Take().empty());
}

// The scan and the execute command answer as their job starts; the hit test only when its job has ended,
// with the job's reply (the calibration device of this program refuses) and its results.
TEST_F(ConcurrentTransportCommandsTest, TheCalibrationCommandsRunTheirJobsAndReleaseTheirHandles)
{
    ConcurrentTransportClient controller(host.block.id());
    // All replies repeat the inputs as text, the variant unchanged: 20003 comes back as "20003".
    // Only the hit test adds an output of its own, 0 here because it found no point.
    const struct
    {
        int32_t token;
        std::vector<CommandArg> arguments;
        int32_t reply;
        std::vector<std::string> outputs;
    } cases[] = {
        {Device::TOKEN_CALIB_SCAN, CalibArguments(20003), 0, {"2", "1", "4", "20003"}},
        {Device::TOKEN_CALIB_EXEC, CalibArguments(0), 0, {"2", "1", "4", "0"}},
        {Device::TOKEN_CALIB_EXEC, CalibArguments(5), 0, {"2", "1", "4", "5"}},
        // The calibration device knows no point of the hit test's domain yet.
        {Device::TOKEN_CALIB_TEST, HitTestArguments(), DeviceRobotCalibration::RE_POINT_NOT_FOUND, {"2", "1", "4", "7", "0", "0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.token));
        const CommandReply reply = controller.Command(MakeCommand(c.token, c.arguments));
        EXPECT_EQ(reply.reply, c.reply);
        EXPECT_EQ(reply.outputs, c.outputs);
        // The scan and execute replies can arrive while the job still holds its handle, so the
        // release is waited for and not checked at once.
        EXPECT_TRUE(WaitUntil([] { return Handles().empty(); })) << "the job's handle is released at its end";
    }
}

// A hit test is answered when its job ends. A job dropped before it runs, its locked action freed at the
// lock as an abort frees it, answers the command aborted: the controller does not wait for it without end.
TEST_F(ConcurrentTransportCommandsTest, AHitTestWhoseJobNeverRunsIsAnsweredAborted)
{
    ConcurrentTransportClient controller(host.block.id());
    TestLockMaker maker;
    // From here on the job's action is held at the lock instead of going on to the device.
    maker.Close();
    // The drop needs a thread of its own, because this one is blocked in the command below until
    // the drop has happened.
    std::thread dropper([&] {
        // Waiting for the held action keeps the drop from coming before the job has reached the
        // lock, when there would be nothing to free.
        EXPECT_TRUE(WaitUntil([&] { return maker.Held() == 1; }));
        maker.Drop();
    });
    const CommandReply reply = controller.Command(MakeCommand(Device::TOKEN_CALIB_TEST, HitTestArguments()));
    // The thread uses the local maker by reference and must have ended before the test leaves this
    // scope.
    dropper.join();
    EXPECT_EQ(reply.reply, OpSeqAction::RE_ABORTED);
    EXPECT_EQ(reply.ack, 0);
}

// A command's job that reaches the device while the system aborts never starts; the allocation the command
// made for it ends all the same, so the robot is not left allocated to the command's client.
TEST_F(ConcurrentTransportCommandsTest, AJobRefusedDuringAnAbortReleasesItsCommandsHandle)
{
    ConcurrentTransportClient controller(host.block.id());
    // Puts the device in its aborting state before the command is sent, so the job is certain to
    // meet it.
    ConcurrentTransportHost::OnDevice([](DeviceConcurrentTransport& device) { device.abortStart(); });
    const CommandReply reply = controller.Command(MakeCommand(Device::TOKEN_CALIB_SCAN, CalibArguments(20003)));
    EXPECT_EQ(reply.reply, 0) << "answered before the job reaches the device";
    EXPECT_TRUE(WaitUntil([] { return Handles().empty(); })) << "the refused job's handle is released";
    // Ends the abort. The same command must then work again and release its handle as usual, which
    // shows that the refusal left nothing behind.
    ConcurrentTransportHost::OnDevice([](DeviceConcurrentTransport& device) { device.abortDone(); });
    EXPECT_EQ(controller.Command(MakeCommand(Device::TOKEN_CALIB_SCAN, CalibArguments(20003))).reply, 0);
    EXPECT_TRUE(WaitUntil([] { return Handles().empty(); }));
}

// The builder is a static function, so this is a plain test without the fixture's host and device.
TEST(ConcurrentTransportCalibRecordTest, TheCalibrationCommandsBuildTheirRecords)
{
    // For a scan the ten-thousands of the fourth argument choose the kind and the rest is the
    // value: 20007 gives 7 and 4 in the second and third fields and the value 7, while 30012 gives
    // 6 and 3, the same as no ten-thousands, with the value 12. For an execute the variant goes
    // into the first field, 0 giving 8 and 5 giving 13, and the value stays 0.
    const struct
    {
        int32_t token;
        // Rows with four values leave the fifth at 0; only the hit test's row fills it, and its 9
        // ends up in the last field.
        int32_t arguments[5];
        int32_t reply;
        CalibCmd record;
    } cases[] = {
        {Device::TOKEN_CALIB_SCAN, {2, 1, 4, 3}, 0, CalibCmd(18, 6, 3, 2, 1, 4, 3, 0)},
        {Device::TOKEN_CALIB_SCAN, {2, 1, 4, 10007}, 0, CalibCmd(18, 7, 3, 2, 1, 4, 7, 0)},
        {Device::TOKEN_CALIB_SCAN, {2, 1, 4, 20007}, 0, CalibCmd(18, 7, 4, 2, 1, 4, 7, 0)},
        {Device::TOKEN_CALIB_SCAN, {2, 1, 4, 30012}, 0, CalibCmd(18, 6, 3, 2, 1, 4, 12, 0)},
        {Device::TOKEN_CALIB_EXEC, {2, 1, 4, 0}, 0, CalibCmd(8, 3, 1, 2, 1, 4, 0, 0)},
        {Device::TOKEN_CALIB_EXEC, {2, 1, 4, 5}, 0, CalibCmd(13, 3, 1, 2, 1, 4, 0, 0)},
        {Device::TOKEN_CALIB_EXEC, {2, 1, 4, 6}, 502, CalibCmd()},
        {Device::TOKEN_CALIB_EXEC, {2, 1, 4, -1}, 502, CalibCmd()},
        {Device::TOKEN_CALIB_EXEC, {2, 1, 4, -8}, 502, CalibCmd()},
        {Device::TOKEN_CALIB_TEST, {2, 1, 4, 7, 9}, 0, CalibCmd(16, 0, 0, 2, 1, 4, 7, 9)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.token) + " " + std::to_string(c.arguments[3]));
        // A new record for each row: the refused ones expect it unchanged, equal to a default one.
        CalibCmd record;
        EXPECT_EQ(Device::calibRecord(c.token, c.arguments, record), c.reply);
        EXPECT_EQ(record, c.record) << record.toString();
    }
}
