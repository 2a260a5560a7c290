/*
 * Runs the Z-axis's jobs and settings commands against a test motor and checks replies, trace
 * lines, triggers and end positions. The tests share one ZAxisTestHost and the one device
 * instance, so state outlasts a test: those that run jobs first set position, init state, motor
 * state and home state with Place. By default a drive move comes back aborted, which is enough to
 * see which branch a job took. Only while a HostedMotor lives do moves complete, which the
 * bottom-sensing test needs to check where the axis ends.
 */
#include "ActionDeviceZAxis.h"
#include "CommandClient.h"
#include "DeviceZAxis.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "ZAxisTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace
{
using A = ActionDeviceZAxis;
constexpr int32_t INITIALIZED = DeviceZAxis::INITIALIZED;

// Matches parts of a line, so the expected texts can leave out whatever a trace line carries
// around them.
bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Every drive move of the test motor comes back aborted: the branches show in the trace and the codes.
TEST(DeviceZAxisTest, TheJobsBranchAtTheHomeAndLeaveHomeLimits)
{
    ZAxisTestHost& host = ZAxisTestHost::instance();
    ZAxisClient client(host.block.id());
    TraceServerFixture server;
    TraceBlockOutput traces(host.block.id(), "ZAxisTrace");
    // The branches are visible only as trace lines, so the scope's level is raised before the
    // first job and cleared again at the end of the test.
    traces.Run([] {
        TraceServer::ExecuteCommand("set DeviceZAxis stream level 1");
        TraceServer::ExecuteCommand("set DeviceZAxis level 1");
    });
    // Neighbouring rows sit 1 um apart on both sides of a limit: 5110 and 5111 for leaving the
    // home, 6799 and 6800 for homing. The last row shows that height alone does not end homing: at
    // 8000 with home state 0 the axis still moves.
    const struct
    {
        const char* name;
        int32_t job;
        int32_t target;
        int32_t position;
        int32_t homeState;
        int32_t reply;
        std::vector<std::string> present;
        // Checking what must not appear matters as much as what must: it proves that the job did
        // not also take the other branch.
        std::vector<std::string> absent;
    } cases[] = {
        {"a target above the working range homes", A::JOB_MOVE_TO_POS, 6000, 3000, 0, A::RE_NOT_REACHED_HOMEBLOCK,
         {"move to home..."}, {"move to target pos...", "move away from home..."}},
        {"from 5110 the target move starts at once", A::JOB_MOVE_TO_POS, 5000, 5110, 0, A::RE_MOVE_FAILED,
         {"move to target pos...", "...detected block.", "move to home..."}, {"move away from home..."}},
        // A failed leave-home switches the motor off and answers the switch-off's reply.
        {"from 5111 the axis leaves the home first", A::JOB_MOVE_TO_POS, 5000, 5111, 0, OpSeqAction::RE_ABORTED,
         {"move away from home...", "DeviceZAxis::logMove: leave home,"}, {"move to target pos..."}},
        {"at home above 6799 homing is done", A::JOB_HOME, 0, 6800, 1, 0, {"already at home finally."},
         {"move to home..."}},
        {"at 6799 homing moves", A::JOB_HOME, 0, 6799, 1, A::RE_NOT_REACHED_HOMEBLOCK, {"move to home..."},
         {"already at home finally."}},
        {"away from home homing moves", A::JOB_HOME, 0, 8000, 0, A::RE_NOT_REACHED_HOMEBLOCK,
         {"move to home...", "DeviceZAxis::logMove: home prelim,"}, {"already at home finally."}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        // Sets the complete state anew for each row, because a failed job may have switched the
        // motor off in the row before.
        host.Place(each.position, INITIALIZED, true, each.homeState);
        ReturnedZJob back;
        const std::vector<std::string> lines = traces.RunAndCollect([&] {
            // After the target come speed and current, then the lowest position, final distance,
            // speed and current of the bottom sensing, and last the block time-out in ms and its
            // shut-off flag. Moves and homing leave the sensing values at fillers.
            back = client.Run(new ActionDeviceZAxis(&DeviceZAxis::instance(), each.job, each.target, -1, -1, 0, 1000,
                                                    -1, -1, 5000, false));
        });
        EXPECT_EQ(each.reply, back.reply);
        for (const std::string& text : each.present)
            EXPECT_TRUE(Has(lines, text)) << text << "\n" << testing::PrintToString(lines);
        for (const std::string& text : each.absent)
            EXPECT_FALSE(Has(lines, text)) << text;
    }
    traces.Run([] { TraceServer::ExecuteCommand("clear DeviceZAxis all"); });
}

TEST(DeviceZAxisTest, JobsAnswerByTheAxisState)
{
    ZAxisTestHost& host = ZAxisTestHost::instance();
    ZAxisClient client(host.block.id());
    // A query needs an initialised axis but no running motor, while a move needs both and tells
    // the two failures apart by code. In the row with 9000 and 7000 both positions are cut to the
    // same top, so the start no longer lies above the lowest position and the job is refused. The
    // last row passes these checks and fails only at the aborted approach.
    const struct
    {
        const char* name;
        int32_t job;
        int32_t initState;
        bool operating;
        int32_t zPos;
        int32_t lowest;
        int32_t reply;
    } cases[] = {
        {"query before initialisation", A::JOB_QUERY_POS, DeviceZAxis::INIT_NEEDED, false, 0, 0, 29514},
        {"query when initialised", A::JOB_QUERY_POS, INITIALIZED, false, 0, 0, 0},
        {"move before initialisation", A::JOB_MOVE_TO_POS, DeviceZAxis::INIT_NEEDED, true, 1000, 0, A::RE_NOT_INITIALIZED},
        {"move with the motor off", A::JOB_MOVE_TO_POS, INITIALIZED, false, 1000, 0, A::RE_MOTOR_SHUTOFF},
        {"home before initialisation", A::JOB_HOME, DeviceZAxis::INITIALIZING, true, 0, 0, A::RE_NOT_INITIALIZED},
        {"bottom sense not initialised", A::JOB_BOTTOM_SENSE, DeviceZAxis::INIT_NEEDED, true, 0, -1000,
         A::RE_NOT_INITIALIZED},
        {"bottom sense with the start below the lowest", A::JOB_BOTTOM_SENSE, INITIALIZED, true, -2000, -1000,
         A::RE_INVALID_Z_POS},
        {"bottom sense with both clamped onto the top", A::JOB_BOTTOM_SENSE, INITIALIZED, true, 9000, 7000,
         A::RE_INVALID_Z_POS},
        {"bottom sense whose approach fails", A::JOB_BOTTOM_SENSE, INITIALIZED, true, 1000, -1000, A::RE_MOVE_FAILED},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        host.Place(4000, each.initState, each.operating, 0);
        const ReturnedZJob back = client.Run(new ActionDeviceZAxis(&DeviceZAxis::instance(), each.job, each.zPos, -1,
                                                                   -1, each.lowest, 1000, -1, -1, 5000, false));
        EXPECT_EQ(each.reply, back.reply);
        // Only a successful query promises a position; it must be the 4000 um set by Place.
        if (each.job == A::JOB_QUERY_POS && each.reply == 0)
        {
            EXPECT_EQ(4000, back.zPos_um);
        }
    }
}

// While it lives, the test motor has the device's host: its moves end at once, at their target or at the
// bottom given.
class HostedMotor
{
public:
    HostedMotor(ZAxisTestHost& host, int32_t bottom_um) : host(host)
    {
        ZAxisTestHost::OnDevice([&](DeviceZAxis&) {
            // The qualified name calls OpSeqDeviceGeneric's own step even if the motor's class
            // overrides it.
            host.motor->OpSeqDeviceGeneric::initPhase1(nullptr);
            host.motor->bottom_um = bottom_um;
        });
    }
    // Takes back both changes, so that moves are aborted again for the tests that follow.
    ~HostedMotor()
    {
        ZAxisTestHost::OnDevice([&](DeviceZAxis&) {
            host.motor->bottom_um.reset();
            host.motor->clearHostPid();
        });
    }

private:
    // Only borrowed: the host has to outlive this object, as the shared instance does.
    ZAxisTestHost& host;
};

// The sensing move runs from -30000 um towards -60000 um; the bottom stops it where it lies above that.
// Positions are compared as the drive reads them back (whole counts).
TEST(DeviceZAxisTest, TheBottomSensingEndsAtLeast50umAboveAFoundBottomAndReportsAMissingOne)
{
    constexpr int32_t START = -30000;
    constexpr int32_t LOWEST = -60000;
    // A marker that cannot be mistaken for a distance above the bottom.
    constexpr int32_t TO_START = INT32_MIN;
    ZAxisTestHost& host = ZAxisTestHost::instance();
    ZAxisClient client(host.block.id());
    // Sends a position through counts and back, so that the expected values carry the same
    // rounding as the measured ones.
    const auto read = [&](int32_t position_um) {
        return static_cast<int32_t>(host.motor->countsToPosition(host.motor->positionToCounts(position_um)));
    };
    // With the bottom at -50000, a final distance of 20 is raised to 50 and the axis ends at about
    // -49950, while 1000 is kept and gives about -49000. A bottom at -70000 lies below the lowest
    // position, so sensing stops at -60000; there the 20 is taken as it is and the end is about
    // -59980. A negative distance means going back to the start, and then a missing bottom is no
    // error.
    const struct
    {
        const char* name;
        int32_t bottom;
        int32_t finalRelative;
        int32_t reply;
        bool found;
        int32_t endAboveBottom;  // TO_START: the move ends at the start
    } cases[] = {
        {"a final distance below 50 um ends 50 um above the bottom", -50000, 20, 0, true, 50},
        {"a final distance of 0 as well", -50000, 0, 0, true, 50},
        {"a final distance above 50 um is kept", -50000, 1000, 0, true, 1000},
        {"a negative final distance returns to the start", -50000, -1, 0, true, TO_START},
        {"a missing bottom is reported, the final distance taken from the lowest", -70000, 20,
         A::RE_BOTTOMSENSE_FAILED, false, 20},
        {"a missing bottom with a return to the start is not reported", -70000, -1, 0, false, TO_START},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        // Starts 10 mm above START, so the approach is a real move before the sensing begins.
        host.Place(-20000, INITIALIZED, true, 0);
        // Lives for one row only; a new object gives the next row its own bottom.
        HostedMotor motor(host, each.bottom);
        const ReturnedZJob back =
            client.Run(new ActionDeviceZAxis(&DeviceZAxis::instance(), A::JOB_BOTTOM_SENSE, START, -1, -1, LOWEST,
                                             each.finalRelative, -1, -1, 5000, false));
        // When no bottom is found, the job still reports a position in zBottom_um: the lowest one
        // it reached.
        const int32_t sensed = read(each.found ? each.bottom : LOWEST);
        EXPECT_EQ(each.reply, back.reply);
        EXPECT_EQ(each.found, back.foundBottom);
        EXPECT_EQ(sensed, back.zBottom_um);
        EXPECT_EQ(read(each.endAboveBottom == TO_START ? START : sensed + each.endAboveBottom), host.Position_um());
    }
}

TEST(DeviceZAxisTest, TheAxisStateReachesTheEventControllerOnChangesOnly)
{
    ZAxisTestHost& host = ZAxisTestHost::instance();
    ZAxisClient client(host.block.id());
    // Throws away triggers left by earlier tests, so that the lists compared below start empty.
    host.block.takeTriggers();
    host.Place(3000, INITIALIZED, true, 1);
    client.Run(new ActionDeviceZAxis(&DeviceZAxis::instance(), A::JOB_OFF));
    EXPECT_EQ(std::vector<int32_t>{554}, host.block.takeTriggers()) << "initialised with the motor off";
    // Repeats the same job on an unchanged axis: the state is the same as before, so no second 554
    // may follow.
    client.Run(new ActionDeviceZAxis(&DeviceZAxis::instance(), A::JOB_OFF));
    EXPECT_TRUE(host.block.takeTriggers().empty()) << "nothing changed";
    // Initialising has to move the drive, and the aborted move makes it fail.
    const ReturnedZJob init = client.Run(new ActionDeviceZAxis(&DeviceZAxis::instance(), A::JOB_Z_INIT));
    EXPECT_EQ(A::RE_INIT_FAILED, init.reply);
    // The order counts as well as the values, and 552 is expected twice because the start and the
    // state change each send it.
    EXPECT_EQ((std::vector<int32_t>{552, 552, 551}), host.block.takeTriggers())
        << "the start, the initialising state, the failure";
    int32_t state = -1;
    // Reads the state on the device's host; the local is captured by reference and used right
    // after, which relies on OnDevice returning only when the work is done.
    ZAxisTestHost::OnDevice([&](DeviceZAxis& device) { state = device.initState; });
    // A failed initialisation falls back to the state in which moves and homing are refused, so
    // the axis has to be initialised again first.
    EXPECT_EQ(DeviceZAxis::INIT_NEEDED, state);
}

TEST(DeviceZAxisTest, TheBlockTimeOutIsClampedAndSwitchedOffBelowOneSecond)
{
    ZAxisTestHost& host = ZAxisTestHost::instance();
    CommandClient client(host.block.id());
    const int32_t device = host.process->GetPid();
    // A time-out under 1000 ms is stored as 0 and one over 10000 ms as 10000. The flag is handled
    // on its own and becomes 0 or 1: 20000 with 7 is stored as 10000 and 1, and 999 with 1 as 0
    // and 1.
    const struct
    {
        int32_t timeout;
        int32_t shutOff;
        int32_t storedTimeout;
        int32_t storedShutOff;
    } cases[] = {
        {999, 1, 0, 1}, {1000, 0, 1000, 0}, {20000, 7, 10000, 1}, {-5, 0, 0, 0}, {10000, 0, 10000, 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << each.timeout << " " << each.shutOff);
        client.Send(CommandWithInts(DeviceZAxis::TOKEN_BLOCK_TIMEOUT, {each.timeout, each.shutOff}), device);
        // Values out of range are adjusted, not refused, so the command succeeds in each row.
        EXPECT_EQ(0, client.reply);
        EXPECT_EQ(1, client.ack);
        // No row stores -1, so an answer that never arrives fails the comparison.
        int32_t timeout = -1;
        int32_t shutOff = -1;
        client.Send(CommandWithInts(DeviceZAxis::TOKEN_BLOCK_TIMEOUT_QUERY, {-1, -1}), device, [&](TotabSignal& answer) {
            timeout = answer.getInt(0, 0);
            shutOff = answer.getInt(1, 0);
        });
        EXPECT_EQ(each.storedTimeout, timeout);
        EXPECT_EQ(each.storedShutOff, shutOff);
    }
    // The settings live in the shared device, so they are put back for the tests that run later.
    ZAxisTestHost::OnDevice([](DeviceZAxis& zAxis) {
        zAxis.blockTimeOut_ms = 5000;
        zAxis.blockShutOff = false;
    });
}

TEST(DeviceZAxisTest, TheActionPrintsItsParametersOnFourLines)
{
    // The numbers all differ, so two parameters printed in each other's place would show.
    ActionDeviceZAxis action(&DeviceZAxis::instance(), A::JOB_BOTTOM_SENSE, 1000, 10, 300, -2000, 20, 5, 150, 4000, true);
    // The indent passed in goes before the second to fourth lines, not the first. The results in
    // the last line are still 0 because the action has not run.
    EXPECT_EQ("Job=JOB_BOTTOM_SENSE, devName=DeviceZAxis, zPos_um=1000, speed_mmps=10, current_mA=300\n"
              "  zPosBtmSenseLowest_um=-2000zPosBtmSenseFinalRel_um=20, speedBtmSense_mmps=5, currentBtmSense_mA=150\n"
              "  blockTimeOut_ms=4000, blockShutOff=1\n"
              "  zPosAct_um=0, zBottom_um=0, foundBottom=0",
              action.printParams("  "));
    // A number without a job still yields a text, so the printout can use the result directly.
    EXPECT_STREQ("UNKNOWN", ActionDeviceZAxis::jobName(8));
    EXPECT_STREQ("RE_MOTOR_SHUTOFF", ActionDeviceZAxis::resultText(1007));
    EXPECT_STREQ("RE_DEPENDENT_ACTION_FAILED", ActionDeviceZAxis::resultText(3));
}
}  // namespace
