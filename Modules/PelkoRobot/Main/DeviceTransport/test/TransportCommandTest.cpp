/*
 * Sends operator commands to the hosted transport device and checks what they set off: the
 * immediate reply and acknowledgement, the lock a job asks for, the trace lines and the
 * notifications to a subscriber. A lock maker made for the test records the locked jobs and can
 * hold them back, which lets a test look at the device while jobs are waiting. The device is one
 * instance shared by all tests, so they set its init state before sending and reset it at the end,
 * after waiting for the jobs they started.
 */
#include "ClientJobCount.h"
#include "CommandClient.h"
#include "ReferenceMarkScanData_ThetaY2DScan.h"
#include "TestLockMaker.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "TransportDeviceHost.h"
#include "TransportInitState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
namespace F = TransportInitState;
using T = DeviceTransport;

TotabSignal* Command(int32_t token, const std::string& instruction, const std::vector<double>& decimals = {},
                     const std::vector<int32_t>& ints = {})
{
    TotabSignal* command = CommandWithNumbers(token, decimals, ints);
    // The text goes in as an argument of "%s", so a percent sign in an instruction is not taken
    // for a format.
    command->setInstruction("%s", instruction.c_str());
    return command;
}

// Matches a part of a line, so the expected texts can leave out whatever else the trace prints
// around them.
bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A reachable detector position over the bed, and one far outside every contour (mm).
const std::vector<double> markOnTheBed = {10.0, 150.0};
const std::vector<double> farAway = {2000.0, 2000.0};

TEST(TransportCommandTest, CommandsThatCannotRunAnswerAtOnceAndStartNothing)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    CommandClient client(host.block.id());
    TestLockMaker maker;
    const struct
    {
        const char* name;
        int32_t token;
        std::vector<double> decimals;
        std::vector<int32_t> ints;
        // The first six cases lack at least part of the referencing and expect 29514, even where
        // one axis flag is set. The last four start referenced and expect 502 for a tool number
        // outside 1 to 4 or a position outside the contour.
        uint32_t flags;
        int32_t reply;
    } cases[] = {
        {"y before referencing", T::TOKEN_Y, {100.0}, {}, F::Y_REF, 29514},
        {"theta before referencing", T::TOKEN_T, {45.0}, {}, F::T_REF, 29514},
        {"polar before referencing", T::TOKEN_PPOS, {150.0, 30.0}, {}, 0, 29514},
        {"cartesian before referencing", T::TOKEN_CPOS, {0.0, 200.0}, {1}, F::Y_REF | F::Y_RANGE, 29514},
        {"marker test before referencing", T::TOKEN_SPOT_POS, markOnTheBed, {}, F::T_REF, 29514},
        {"marker scan before referencing", T::TOKEN_SCAN_SPOT, markOnTheBed, {}, 0, 29514},
        {"cartesian with tool 0", T::TOKEN_CPOS, {0.0, 200.0}, {0}, F::REFERENCED_ALL, 502},
        {"cartesian with tool 5", T::TOKEN_CPOS, {0.0, 200.0}, {5}, F::FULL, 502},
        {"marker test outside the contour", T::TOKEN_SPOT_POS, farAway, {}, F::FULL, 502},
        {"marker scan outside the contour", T::TOKEN_SCAN_SPOT, farAway, {2}, F::FULL, 502},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        TransportDeviceHost::ResetDevice(each.flags, 1);
        // The case name serves as the instruction text; the numbers the command works with travel
        // separately in decimals and ints.
        client.Send(Command(each.token, each.name, each.decimals, each.ints), host.process->GetPid());
        EXPECT_EQ(each.reply, client.reply);
        EXPECT_EQ(0, client.ack);
    }
    // The maker lives through the whole loop, so this one check after it covers all the cases.
    EXPECT_TRUE(maker.Executed().empty()) << "no job was started";
    TransportDeviceHost::ResetDevice();
}

TEST(TransportCommandTest, EachCommandRunsItsJobLockedOnTheTransportAndTheZAxis)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    CommandClient client(host.block.id());
    TransportClient subscriber(host.block.id());
    TestLockMaker maker;
    TraceServerFixture server;
    TraceBlockOutput traces(host.block.id(), "TransportCommandTrace");
    // The expected texts appear only in the trace output, so the levels are raised before the
    // first command and cleared again after the last.
    traces.Run([] {
        TraceServer::ExecuteCommand("set DeviceTransport stream level 1");
        TraceServer::ExecuteCommand("set DeviceTransport level 1");
    });
    // No motors: the arm stands at the joint origin, the moves fail later; the command's reply stays 0.
    const struct
    {
        const char* instruction;
        int32_t token;
        std::vector<double> decimals;
        std::vector<int32_t> ints;
        // Moves put the whole instruction into the lock's name, the other commands use it as the
        // name itself. Positions arrive in mm and are traced in um: Y 100 gives 100000um with
        // theta at 0deg, and T 45 gives 45deg with y at 0um, as the arm stands at the origin. A
        // CPOS without a tool number uses Needle-T, and a PPOS without its flag traces
        // allowExtendedBoundary=0.
        std::string lockName;
        std::vector<std::string> traced;
    } cases[] = {
        {"~HW:TRANS:HIDE", T::TOKEN_HIDE, {}, {}, "~HW:TRANS:HIDE", {"BasicHome"}},
        {"~HW:TRANS:OFF", T::TOKEN_OFF, {}, {}, "~HW:TRANS:OFF", {"TRANSPORT OFF!"}},
        {"~HW:TRANS:RESET", T::TOKEN_RESET, {}, {}, "~HW:TRANS:RESET", {"Reset transport"}},
        {"~HW:TRANS:INIT", T::TOKEN_INIT, {}, {}, "~HW:TRANS:INIT", {"Init transport"}},
        {"~HW:TRANS:Y 100",
         T::TOKEN_Y,
         {100.0},
         {},
         "Move YTVirtual-T UM='~HW:TRANS:Y 100',UP1=0",
         {"Move robot y to 100000", "PhysPosYTZ(100000um, 0deg"}},
        {"~HW:TRANS:T 45",
         T::TOKEN_T,
         {45.0},
         {},
         "Move YTVirtual-T UM='~HW:TRANS:T 45',UP1=0",
         {"Move robot theta to 45", "PhysPosYTZ(0um, 45deg"}},
        {"~HW:TRANS:PPOS 150,30,1",
         T::TOKEN_PPOS,
         {150.0, 30.0},
         {1},
         "Move YTVirtual-T UM='~HW:TRANS:PPOS 150,30,1',UP1=0",
         {"Move robot polar to PhysPosYTZ(150000um, 30deg", " allowExtendedBoundary=1"}},
        {"~HW:TRANS:PPOS 150,30",
         T::TOKEN_PPOS,
         {150.0, 30.0},
         {},
         "Move YTVirtual-T UM='~HW:TRANS:PPOS 150,30',UP1=0",
         {" allowExtendedBoundary=0"}},
        {"~HW:TRANS:CPOS 0,200",
         T::TOKEN_CPOS,
         {0.0, 200.0},
         {},
         "Move Needle-T UM='~HW:TRANS:CPOS 0,200',UP1=0",
         {"Move robot cartesian to PhysPosXYZ(0um, 200000um", " with Needle-T"}},
        {"~HW:TRANS:CPOS 0,200,2",
         T::TOKEN_CPOS,
         {0.0, 200.0},
         {2},
         "Move FCValve-T UM='~HW:TRANS:CPOS 0,200,2',UP1=0",
         {" with FCValve-T"}},
        {"~HW:TRANS:CPOS 10,150,3",
         T::TOKEN_CPOS,
         markOnTheBed,
         {3},
         "IndicateBeam RflctnSensorDetector-T UM='~HW:TRANS:CPOS 10,150,3',UP1=0",
         {" with RflctnSensorBeam-T"}},
        {"~HW:TRANS:CPOS 10,150,4",
         T::TOKEN_CPOS,
         markOnTheBed,
         {4},
         "HitTest RflctnSensorDetector-T UM='~HW:TRANS:CPOS 10,150,4',UP1=0",
         {" with RflctnSensorDetector-T"}},
        {"~HW:SPOT:POS 10,150",
         T::TOKEN_SPOT_POS,
         markOnTheBed,
         {},
         "~HW:SPOT:POS 10,150",
         {"Test marker at 'PhysPosXYZ(10000um, 150000um"}},
        {"~HW:SCAN:SPOT 10,150",
         T::TOKEN_SCAN_SPOT,
         markOnTheBed,
         {},
         "~HW:SCAN:SPOT 10,150",
         {"Scan marker at 'PhysPosXYZ(10000um, 150000um", "', 3 times"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.instruction);
        TransportDeviceHost::ResetDevice(F::FULL, 1);
        // ResetDevice has just cleared the subscribers, so the subscription has to be renewed here
        // for every case.
        DeviceTransport::instance().subscribe(subscriber.pid, &subscriber);
        // The subscriber keeps its records over all cases; the count taken before sending is the
        // base for the two new ones expected below.
        const size_t before = subscriber.Notified().size();
        const std::vector<std::string> lines = traces.RunAndCollect([&] {
            client.Send(Command(each.token, each.instruction, each.decimals, each.ints), host.process->GetPid());
        });
        EXPECT_EQ(0, client.reply);
        EXPECT_EQ(1, client.ack);
        // Must hold before back() is called, which is undefined on an empty vector. The last entry
        // is this case's job, as earlier cases leave theirs in the list.
        ASSERT_FALSE(maker.Executed().empty());
        EXPECT_EQ(1u, maker.Executed().back().mask);
        EXPECT_EQ(each.lockName, maker.Executed().back().name);
        for (const std::string& text : each.traced)
            EXPECT_TRUE(Has(lines, text)) << text << "\n" << testing::PrintToString(lines);
        // The virtual Z job and the transport job are two top-level jobs, each told to the subscribers.
        EXPECT_TRUE(WaitUntil([&] { return subscriber.Notified().size() >= before + 2; }));
        // The next case resets the device's state, so no job of this one may still be under way.
        EXPECT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
    }
    traces.Run([] { TraceServer::ExecuteCommand("clear DeviceTransport all"); });
    TransportDeviceHost::ResetDevice();
}

TEST(TransportCommandTest, AMarkerCommandIsRefusedWhileAJobIsOnItsWayOrRunning)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    CommandClient client(host.block.id());
    TransportClient subscriber(host.block.id());
    TestLockMaker maker;
    TransportDeviceHost::ResetDevice(F::FULL, 1);
    DeviceTransport::instance().subscribe(subscriber.pid, &subscriber);
    const int32_t device = host.process->GetPid();
    // With the maker closed, the first job waits for its lock and stays pending while the commands
    // below arrive.
    maker.Close();
    client.Send(Command(T::TOKEN_CPOS, "first beam", markOnTheBed, {3}), device);
    ASSERT_EQ(0, client.reply);
    // The plain pointer is kept only to compare identity later; it is read on the device's host
    // thread, where the commands are handled.
    ReferenceMarkScanData* first = nullptr;
    TransportDeviceHost::OnDevice([&](DeviceTransport& transport) { first = transport.refMarkScanData.get(); });
    const struct
    {
        const char* name;
        int32_t token;
        std::vector<int32_t> ints;
        // The four commands that need a mark are refused while the first beam job holds one. The
        // needle move needs none and is accepted, although a job is waiting.
        int32_t reply;
    } cases[] = {
        {"beam", T::TOKEN_CPOS, {3}, 502},           {"hit test tool", T::TOKEN_CPOS, {4}, 502},
        {"marker test", T::TOKEN_SPOT_POS, {}, 502}, {"marker scan", T::TOKEN_SCAN_SPOT, {1}, 502},
        {"needle", T::TOKEN_CPOS, {1}, 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        client.Send(Command(each.token, each.name, markOnTheBed, each.ints), device);
        EXPECT_EQ(each.reply, client.reply);
    }
    ReferenceMarkScanData* kept = nullptr;
    TransportDeviceHost::OnDevice([&](DeviceTransport& transport) { kept = transport.refMarkScanData.get(); });
    // An equal pointer shows that none of the refused commands replaced the mark data the waiting
    // job is going to use.
    EXPECT_EQ(first, kept) << "the waiting job's mark stays";
    // The first beam and the needle move are held; the four refused commands added nothing.
    EXPECT_EQ(2u, maker.Held());
    // The held work is handed to a runner that carries it out on the device's host thread.
    maker.Open(
        [](const std::function<void()>& work) { TransportDeviceHost::OnDevice([&](DeviceTransport&) { work(); }); });
    // Two jobs of two top-level jobs each.
    ASSERT_TRUE(WaitUntil([&] { return subscriber.Notified().size() >= 4; }));
    ASSERT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
    client.Send(Command(T::TOKEN_CPOS, "again", markOnTheBed, {3}), device);
    EXPECT_EQ(0, client.reply) << "once the jobs are back the marker commands run again";
    // Four notifications came from the first two jobs, and this one adds its own two. Waiting for
    // them keeps the reset below from coming before the job is told as finished.
    ASSERT_TRUE(WaitUntil([&] { return subscriber.Notified().size() >= 6; }));
    TransportDeviceHost::ResetDevice();
}

// A client keeps a few jobs at the transport: beyond them its moves are refused as busy (502), while
// another client's are still taken; once the jobs are back it is taken again.
TEST(TransportCommandTest, AClientKeepsAFewJobsAndIsRefusedAsBusyBeyondThem)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    CommandClient client(host.block.id());
    TestLockMaker maker;
    TransportDeviceHost::ResetDevice(F::FULL, 1);
    const int32_t device = host.process->GetPid();
    maker.Close();
    // Both client numbers are sent from the same process, so the limit is shown to count by the
    // command's cuId and not by the sender's pid.
    const auto move = [&](int32_t cuId) {
        TotabSignal* command = Command(T::TOKEN_PPOS, "move of " + std::to_string(cuId), {150.0, 30.0});
        command->setCuId(cuId);
        client.Send(command, device);
        return client.reply;
    };
    for (uint32_t job = 0; job < ClientJobCount::JOBS_PER_CLIENT; ++job)
        EXPECT_EQ(0, move(1)) << job;
    // One move beyond the limit. None of the earlier ones can have finished, because the maker is
    // still closed.
    EXPECT_EQ(T::REPLY_INVALID, move(1));
    EXPECT_EQ(0, move(2));
    // The full share of client 1 plus the single move of client 2; the refused move is not among
    // them.
    EXPECT_EQ(ClientJobCount::JOBS_PER_CLIENT + 1, maker.Held());
    maker.Open(
        [](const std::function<void()>& work) { TransportDeviceHost::OnDevice([&](DeviceTransport&) { work(); }); });
    ASSERT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
    // Client 1 is accepted again only after its jobs have come back, hence the wait for Alive to
    // reach 0 before this move.
    EXPECT_EQ(0, move(1));
    ASSERT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
    TransportDeviceHost::ResetDevice();
}

TEST(TransportCommandTest, TheScanCountSelectsTheScanMode)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    CommandClient client(host.block.id());
    TransportClient subscriber(host.block.id());
    TestLockMaker maker;
    const struct
    {
        // An empty list means the command carries no count, which differs from a count of 0: it
        // selects mode 2, while 0 and 1 select mode 0, and 2 and 10 select mode 1.
        std::vector<int32_t> count;
        uint32_t scanMode;
    } cases[] = {
        {{}, 2}, {{0}, 0}, {{1}, 0}, {{2}, 1}, {{10}, 1},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::PrintToString(each.count));
        TransportDeviceHost::ResetDevice(F::FULL, 1);
        DeviceTransport::instance().subscribe(subscriber.pid, &subscriber);
        const size_t before = subscriber.Notified().size();
        client.Send(Command(T::TOKEN_SCAN_SPOT, "~HW:SCAN:SPOT", markOnTheBed, each.count), host.process->GetPid());
        ASSERT_EQ(0, client.reply);
        ASSERT_TRUE(WaitUntil([&] { return subscriber.Notified().size() >= before + 2; }));
        ASSERT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
        // No case expects 99, so the comparison below fails if the lambda leaves early at its
        // assertion, which ends only the lambda and not the test.
        uint32_t mode = 99;
        double radius = 0.0;
        TransportDeviceHost::OnDevice([&](DeviceTransport& transport) {
            ReferenceMarkScanData_ThetaY2DScan* scan = transport.refMarkScanData->asThetaY2DScan();
            ASSERT_NE(nullptr, scan);
            mode = scan->scanMode();
            radius = scan->radiusNominal();
        });
        EXPECT_EQ(each.scanMode, mode);
        // The nominal radius is the same for all counts; only the mode depends on them.
        EXPECT_DOUBLE_EQ(4000.0, radius);
    }
    TransportDeviceHost::ResetDevice();
}
}  // namespace

namespace
{
TEST(TransportCommandTest, WithoutTheRobotModulesLockACommandFailsAtOnceAndStartsNothing)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    CommandClient client(host.block.id());
    // An empty slot stands for a missing lock service while this test runs. The device is fully
    // initialised and operating, so the failure reply comes from the missing maker and not from
    // the init state.
    ServiceSlot<RobotLockedActionMaker>::ScopedInstall none(nullptr);
    TransportDeviceHost::ResetDevice(F::FULL, 1);
    client.Send(Command(T::TOKEN_HIDE, "~HW:TRANS:HIDE"), host.process->GetPid());
    EXPECT_EQ(T::PELKO_ROBOT_CMD_FAILED, client.reply);
    EXPECT_EQ(0, client.ack);
    TransportDeviceHost::ResetDevice();
}
}  // namespace
