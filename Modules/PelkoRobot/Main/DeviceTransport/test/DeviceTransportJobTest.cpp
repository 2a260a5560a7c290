/*
 * Runs transport jobs, drive reports and commands against one shared device and checks what comes
 * back: replies, error events, subscriber records, triggers, trace lines and stored settings.
 * Clients send a signal and wait for its reply, while notifications arrive on their own and are
 * awaited with WaitUntil. Because the host and its device are shared by all tests, a test that
 * depends on the init flags or the operating state sets them with ResetDevice first, and device
 * members are read through OnDevice.
 */
#include "BLDCMotorAsyncNotification.h"
#include "RobotMotorRegistry.h"
#include "ContourBasedPathComputation.h"
#include "RobotCoordTrans_FixedTool.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "TransportDeviceHost.h"
#include "TransportInitState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
namespace F = TransportInitState;

// Each row sets the init flags and the operating state, runs one job and compares the reply, the
// error event and the state afterwards. Two kinds of failure differ in what they leave behind. A
// job refused for its preconditions replies 29514 and changes nothing, as the basic home without
// RANGE_BED shows. Referencing that is aborted replies 2 with event 29613 and clears both flags
// and operating, so an initialisation started with RANGE_BED ends with 0 and 0.
TEST(DeviceTransportJobTest, JobsAnswerByTheStateTheyFind)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    // No motor is registered: every drive action comes back aborted at once.
    const struct
    {
        const char* name;
        int32_t job;
        uint32_t flags;
        uint8_t operating;
        int32_t reply;
        int32_t errorEvent;
        uint32_t flagsAfter;
        uint8_t operatingAfter;
    } cases[] = {
        {"range check of the axes on an unreferenced robot", JOB_CHECK_RANGE_AXIS, 0, 0, 0, 0, F::Y_RANGE | F::T_RANGE, 0},
        {"range check of the bed", JOB_CHECK_RANGE_BED, F::RANGE_ALL, 1, 0, 0, F::FULL, 1},
        {"basic home without the bed range", JOB_BASICHOME, F::RANGE_ALL, 1, 29514, 29522, F::RANGE_ALL, 1},
        {"needle move while not operating", JOB_MOVE_SAMPLE_XY, F::FULL, 0, 29514, 29522, F::FULL, 0},
        {"virtual tool move without the bed range", JOB_MOVE_YTVIRTUALTOOL, F::RANGE_ALL, 1, 29514, 29522, F::RANGE_ALL, 1},
        {"path move unreferenced", JOB_MOVE_YT_WITH_PATH, F::Y_REF | F::RANGE_BED, 1, 29514, 29522,
         F::Y_REF | F::RANGE_BED, 1},
        {"a reference-mark job is no public job", JOB_REFMARK_HITTEST, 0, 0, 3, 0, 0, 0},
        {"switch-off answers the Y shutdown", JOB_OFF, F::FULL, 1, 2, 0, F::FULL, 0},
        {"referencing without motors", JOB_INIT_REFERENCE, F::FULL, 1, 2, 29613, 0, 0},
        {"initialisation whose referencing fails", JOB_INITIALIZE, F::RANGE_BED, 0, 2, 29613, 0, 0},
        {"full initialisation clears the flags first", JOB_INITIALIZE_FULL, F::FULL, 1, 2, 29613, 0, 0},
        {"the Z axis is not wanted without sampler and drive", JOB_ZAXIS_HOME_VIRTUAL, 0, 0, 0, 0, 0, 0},
        {"the Z axis is not wanted for its initialisation either", JOB_ZAXIS_INIT_VIRTUAL, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        // The previous row's job may have changed the state, so every row starts from its own.
        TransportDeviceHost::ResetDevice(each.flags, each.operating);
        const ReturnedJob back = client.Run(new ActionDeviceTransport_Public(each.job));
        EXPECT_EQ(each.reply, back.reply);
        EXPECT_EQ(each.errorEvent, back.errorEvent);
        uint32_t flags = 0;
        uint8_t operating = 0;
        // The values are copied out inside the callback, and the comparisons below then work on
        // local copies.
        TransportDeviceHost::OnDevice([&](DeviceTransport& device) {
            flags = device.initStateFlags;
            operating = device.operating;
        });
        EXPECT_EQ(each.flagsAfter, flags);
        EXPECT_EQ(each.operatingAfter, operating);
    }
}

// The same job replies 0 in the table above, where no sampler is present and the Z axis is not
// wanted. With the sampler present the axis is needed, and without its device the job ends with 2.
TEST(DeviceTransportJobTest, AWantedZAxisWithoutItsDeviceFailsTheVirtualZJob)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    TransportDeviceHost::ResetDevice();
    // The registry is shared by the whole test program, so this change outlives the test unless it
    // is taken back.
    RobotMotorRegistry::instance().samplerPresent = 1;
    EXPECT_EQ(2, client.Run(new ActionDeviceTransport_Public(JOB_ZAXIS_HOME_VIRTUAL)).reply)
        << "the sampler needs the Z axis, which nobody can move";
    // Other tests expect the virtual Z job to reply 0. The check above is an EXPECT, which does
    // not end the test on a mismatch, so this line is still reached.
    RobotMotorRegistry::instance().samplerPresent = 0;
}

// The reset job starts an initialisation, whose referencing is aborted without motors. The failure
// must come through as reply 2, operating must be cleared and TRIGGER_RESET_DONE must be absent,
// while trigger 547 proves that the initialisation was really started.
TEST(DeviceTransportJobTest, AResetOnlySucceedsThroughItsSubJobAndSendsTheTriggerThen)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    // Takes away triggers left by earlier tests, so that the counts below belong to this reset
    // alone.
    host.block.takeTriggers();
    TransportDeviceHost::ResetDevice(0, 1);
    const ReturnedJob back = client.Run(new ActionDeviceTransport_Public(JOB_RESET));
    EXPECT_EQ(2, back.reply) << "the initialisation's referencing was aborted";
    // Starts at 1, so the check for 0 passes only if the callback has delivered the device's
    // value.
    uint8_t operating = 1;
    TransportDeviceHost::OnDevice([&](DeviceTransport& device) { operating = device.operating; });
    EXPECT_EQ(0, operating);
    const std::vector<int32_t> triggers = host.block.takeTriggers();
    EXPECT_EQ(0, std::count(triggers.begin(), triggers.end(), DeviceTransport::TRIGGER_RESET_DONE));
    EXPECT_NE(0, std::count(triggers.begin(), triggers.end(), 547)) << "the initialisation's start";
}

// Two clients subscribe, and one of them is also the requester of the job. The requester learns
// the result from the reply and gets no record; the other gets exactly one, with the same job id
// and reply code. The second job has no requester, so both clients are notified: the other then
// holds two records, the requester one.
TEST(DeviceTransportJobTest, ATopLevelJobNotifiesEverySubscriberButItsRequesterOnce)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient requester(host.block.id());
    TransportClient other(host.block.id());
    TransportDeviceHost::ResetDevice();
    DeviceTransport::instance().subscribe(requester.pid, &requester);
    DeviceTransport::instance().subscribe(other.pid, &other);
    auto* job = new ActionDeviceTransport_Public(JOB_INITIALIZE);
    job->requester = &requester;
    job->MoveCookie = CTALP("~HW:TRANS:INIT", 0);
    const ReturnedJob back = requester.Run(job);
    // The record is not tied to the reply that Run waits for, so it may arrive a little later.
    ASSERT_TRUE(WaitUntil([&] { return !other.Notified().empty(); }));
    const std::vector<NotifiedRecord> records = other.Notified();
    // Must be an ASSERT, because records[0] is read next and an empty list would make that access
    // invalid.
    ASSERT_EQ(1u, records.size()) << "the sub-jobs notify nobody";
    EXPECT_EQ(back.jobId, records[0].ujtid);
    EXPECT_EQ(back.reply, records[0].rc);
    EXPECT_TRUE(requester.Notified().empty());
    EXPECT_EQ("UM='~HW:TRANS:INIT',UP1=0", back.cookie);
    // A job that follows reaches the subscriber after the first: nothing else came in between.
    requester.Run(new ActionDeviceTransport_Public(JOB_CHECK_RANGE_AXIS));
    ASSERT_TRUE(WaitUntil([&] { return other.Notified().size() == 2; }));
    EXPECT_EQ(1u, requester.Notified().size()) << "a job without a requester notifies every subscriber";
    TransportDeviceHost::ResetDevice();
}

// Checks the trace of an initialisation with its referencing sub-job. The start line of the
// sub-job shows the number after that of the job sent, while the DTSR record shows the sent job's
// own number: with id 40 the lines contain UJTID=41 and UJTID=40. This holds only if no other job
// takes a number in between.
TEST(DeviceTransportJobTest, SubJobsCarryTheirParentsJobId)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    TransportDeviceHost::ResetDevice();
    TraceServerFixture server;
    TraceBlockOutput traces(host.block.id(), "TransportJobTrace");
    // The trace levels must be on before the job runs, and they are cleared again after the
    // collection so that later tests run without them.
    traces.Run([] {
        TraceServer::ExecuteCommand("set DeviceTransport stream level 1");
        TraceServer::ExecuteCommand("set DeviceTransport level 1");
    });
    auto* job = new ActionDeviceTransport_Public(JOB_INITIALIZE);
    // Read while the job is still in hand; after Run only this copy is used.
    const uint32_t id = job->JobID;
    const std::vector<std::string> lines = traces.RunAndCollect([&] { client.Run(job); });
    traces.Run([] { TraceServer::ExecuteCommand("clear DeviceTransport all"); });
    // Compares only the end of a line, so whatever the trace puts in front of the text does not
    // matter. The DTSR record is searched with find instead, because more text follows the part
    // checked.
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(text); });
    };
    EXPECT_TRUE(has("DeviceTransport::doAction: JOB_INIT_REFERENCE, UJTID=" + std::to_string(id + 1) + ", UM='',UP1=0"))
        << testing::PrintToString(lines);
    EXPECT_TRUE(has("Oo. 0: BLDC-Init y, theta..."));
    EXPECT_TRUE(has("DeviceTransport: Finished JOB_INITIALIZE, Reply=2"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("DeviceTransport DTSR=(UJTID=" + std::to_string(id) + ",OS=0,I=0,AVTP=0,TMC=UM='',UP1=0") !=
               std::string::npos;
    })) << "only the top-level job writes its record";
}

// The destination is reachable and the state allows the move, so the job is accepted and fails
// only when its ramp moves are aborted. By then the tag given with the job has been replaced as
// the current cookie by the abort text. A move refused beforehand behaves differently and leaves
// the cookie alone.
TEST(DeviceTransportJobTest, AnAbortedPathMoveLeavesTheAbortMarkAsCookie)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    TransportDeviceHost::ResetDevice(F::REFERENCED_ALL, 1);
    const PathCalculator_Base& open = ContourBasedPathComputation::instance().open;
    const double theta = 10.0;
    // Halfway between the lower and upper limit at 10 degrees lies inside the open contour, which
    // rules out a refusal for reach.
    RobotCoordTrans_Needle destination(PhysPosYTZ((open.lowerLimitAt(theta) + open.upperLimitAt(theta)) / 2, theta),
                                       RCP::zero());
    auto* move = new ActionDeviceTransport_Public(JOB_MOVE_YT_WITH_PATH, destination);
    move->MoveCookie = CTALP("~HW:TRANS:PPOS", 0);
    // No ramp-move device runs the path: its moves come back aborted.
    EXPECT_EQ(2, client.Run(move).reply);
    std::string cookie;
    TransportDeviceHost::OnDevice([&](DeviceTransport& device) { cookie = device.TMC_current.toString(); });
    EXPECT_EQ("UM='Move aborted state',UP1=0", cookie);
}

// Whether operating survives a drive report depends on the ON bit, not on the error bit: ON with
// ERR_POSDEV keeps it at 1, while ERR_POSDEV alone, or INDEX_FOUND with POSMODE, sets it to 0. No
// job is running, so each report also reaches the subscriber.
TEST(DeviceTransportJobTest, ADriveReportClearsOperatingWhenTheDriveIsOffAndNotifiesWhileIdle)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient subscriber(host.block.id());
    const struct
    {
        uint32_t driveStatus;
        uint8_t operatingAfter;
    } cases[] = {
        {BLDCMotorDrive::DriveStatusFlags::ON | BLDCMotorDrive::DriveStatusFlags::ERR_POSDEV, 1},
        {BLDCMotorDrive::DriveStatusFlags::ERR_POSDEV, 0},
        {BLDCMotorDrive::DriveStatusFlags::INDEX_FOUND | BLDCMotorDrive::DriveStatusFlags::POSMODE, 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.driveStatus);
        TransportDeviceHost::ResetDevice(F::FULL, 1);
        DeviceTransport::instance().subscribe(subscriber.pid, &subscriber);
        // The subscriber lives through all rows and keeps its earlier records, so the new one is
        // found at the index that equals the old count.
        const size_t before = subscriber.Notified().size();
        auto* report = new BLDCMotorAsyncNotification(nullptr, 1002, each.driveStatus, {}, "");
        report->setConsumer(&DeviceTransport::instance());
        report->Send(host.process->GetPid());
        ASSERT_TRUE(WaitUntil([&] { return subscriber.Notified().size() > before; }));
        const NotifiedRecord record = subscriber.Notified()[before];
        // A drive report belongs to no job and carries this fixed id in place of a job number; the
        // error code 1002 arrives as the record's rc.
        EXPECT_EQ(DeviceTransport::DRIVE_REPORT_UJTID, record.ujtid);
        EXPECT_EQ(1002, record.rc);
        EXPECT_EQ(each.operatingAfter, record.os);
        EXPECT_TRUE(record.tmc.starts_with("UM=':  errorCode=1002")) << record.tmc;
    }
    TransportDeviceHost::ResetDevice();
}
}  // namespace

#include "CARegEntry.h"
#include "RegistryEntries.h"

namespace
{
// Reads back the two enclosure entries that a start of the device leaves behind, and checks that
// the path computation has taken over the installed housing as well.
TEST(DeviceTransportJobTest, TheFirstStartStoresTheEnclosureDefaultAndInstallsTheHousing)
{
    TransportDeviceHost::instance();
    // Neither entry is expected to be -1, so a value that was not read cannot pass for a stored
    // one.
    int installed = -1;
    int stored = -1;
    // The entries are those of the device's core.
    TransportDeviceHost::OnDevice([&](DeviceTransport&) {
        installed = RegistryEntries::Robot_EnclosureInstalled.Get().GetInt();
        stored = RegistryEntries::Robot_EnclosureStateStored.Get().GetInt();
    });
    EXPECT_EQ(1, installed);
    EXPECT_EQ(1, stored);
    EXPECT_TRUE(ContourBasedPathComputation::instance().housingInstalled.load());
}

// Switching the sensor touches only the lowest bit of the register: 0xF0 becomes 0xF1, stays 0xF1
// when switched on again, and returns to 0xF0 when switched off. A public job sent as a private
// one replies 3 and leaves the register as it is.
TEST(DeviceTransportJobTest, ThePrivateJobsSwitchTheReflectionSensorBit)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    constexpr uint32_t REGISTER = 0x40020E2C;
    host.fpga.SetRegister32(REGISTER, 0xF0);
    const struct
    {
        int32_t job;
        int32_t reply;
        uint32_t registerAfter;
    } cases[] = {
        {JOB_REFLEXSENSOR_ON, 0, 0xF1},
        {JOB_REFLEXSENSOR_ON, 0, 0xF1},
        {JOB_REFLEXSENSOR_OFF, 0, 0xF0},
        {JOB_RESET, 3, 0xF0},
    };
    // The rows build on each other, because the register is set only once before the loop; their
    // order must be kept.
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.job);
        EXPECT_EQ(each.reply, client.Run(new ActionDeviceTransport_Private(each.job)).reply);
        EXPECT_EQ(each.registerAfter, host.fpga.GetRegister32(REGISTER));
    }
}
}  // namespace

#include "OpSeqActionSerial.h"
#include "TransportJobFactories.h"

namespace
{
// Checks both the structure of a factory's composite and its run. The virtual Z job must be
// dependant 0 and the needle move dependant 1, with the triggers and events on the composite. In
// the run the Z job replies 0 and the move 29514, and each gives the subscriber a record of its
// own, since neither counts as a sub-job.
TEST(DeviceTransportJobTest, AFactoryJobIsTwoTopLevelJobsTheVirtualZJobFirst)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    TransportClient subscriber(host.block.id());
    TransportDeviceHost::ResetDevice();
    DeviceTransport::instance().subscribe(subscriber.pid, &subscriber);
    std::string text;
    OpSeqActionSerial* job = moveNeedleJob(PhysPosXYZ(0.0, 200000.0), RCP::zero(), CTALP("~HW:TRANS:CPOS 0,200", 0),
                                           &client, text);
    EXPECT_EQ("Move Needle-T UM='~HW:TRANS:CPOS 0,200',UP1=0", text);
    // Guards the two accesses by index below.
    ASSERT_EQ(2u, job->getNumDependants());
    auto* zAxis = signalCast<ActionDeviceTransport_Public>(job->getpDependantOpSeqAction(0));
    auto* move = signalCast<ActionDeviceTransport_Public>(job->getpDependantOpSeqAction(1));
    ASSERT_NE(nullptr, zAxis);
    ASSERT_NE(nullptr, move);
    EXPECT_EQ(JOB_ZAXIS_HOME_VIRTUAL, zAxis->job);
    EXPECT_EQ(JOB_MOVE_SAMPLE_XY, move->job);
    EXPECT_EQ(&client, move->requester);
    EXPECT_EQ(550, job->getDoneTrigger());
    EXPECT_EQ(546, job->getErrorTrigger());
    EXPECT_EQ(29524, job->getDoneEvent());
    EXPECT_EQ(29522, job->getErrorEvent());
    // Not initialised: the Z axis is not wanted, the move is refused.
    EXPECT_NE(0, client.Run(job).reply);
    ASSERT_TRUE(WaitUntil([&] { return subscriber.Notified().size() == 2; })) << "one record per top-level job";
    const std::vector<NotifiedRecord> records = subscriber.Notified();
    EXPECT_EQ(0, records[0].rc);
    EXPECT_EQ(29514, records[1].rc);
    EXPECT_TRUE(client.Notified().empty()) << "the requester is told by the reply";
    TransportDeviceHost::ResetDevice();
}

// An empty tag must come out as UM "Init", and the triggers checked here are those of the inner
// initialisation at index 1, not those of the composite around it.
TEST(DeviceTransportJobTest, TheInitFactoryNamesAnEmptyTagInit)
{
    // This composite is never sent, so the test has to own it and delete it at the end.
    std::unique_ptr<OpSeqActionSerial> job(initJob(CTALP(), nullptr));
    auto* init = signalCast<ActionDeviceTransport_Public>(job->getpDependantOpSeqAction(1));
    ASSERT_NE(nullptr, init);
    EXPECT_EQ(JOB_INITIALIZE_FULL, init->job);
    EXPECT_EQ("UM='Init',UP1=0", init->MoveCookie.toString());
    EXPECT_EQ(548, init->getDoneTrigger());
    EXPECT_EQ(546, init->getErrorTrigger());
    EXPECT_EQ(546, init->getAbortTrigger());
    auto* zAxis = signalCast<ActionDeviceTransport_Public>(job->getpDependantOpSeqAction(0));
    ASSERT_NE(nullptr, zAxis);
    EXPECT_EQ(JOB_ZAXIS_INIT_VIRTUAL, zAxis->job);
}
}  // namespace

#include "CommandClient.h"

namespace
{
// One enclosure command must take effect in three places: the answer to the query, the housing
// choice of the path computation and the registry entry.
TEST(DeviceTransportJobTest, TheEnclosureCommandSelectsTheHousingAndIsKept)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    CommandClient client(host.block.id());
    const int32_t device = host.process->GetPid();
    // The order matters: ending with 1 leaves the shared device with the housing installed, the
    // same state that the first start sets up.
    for (int32_t installed : {0, 1})
    {
        SCOPED_TRACE(installed);
        client.Send(CommandWithInts(DeviceTransport::TOKEN_ENCLOSURE, {installed}), device);
        EXPECT_EQ(0, client.reply);
        EXPECT_EQ(1, client.ack);
        int32_t answered = -1;
        // The argument sent is only a placeholder of -1; the device's answer is read from the same
        // argument in the callback.
        client.Send(CommandWithInts(DeviceTransport::TOKEN_ENCLOSURE_QUERY, {-1}), device,
                    [&](TotabSignal& answer) { answered = answer.getInt(0, 0); });
        EXPECT_EQ(installed, answered);
        EXPECT_EQ(installed != 0, ContourBasedPathComputation::instance().housingInstalled.load());
        int stored = -1;
        TransportDeviceHost::OnDevice(
            [&](DeviceTransport&) { stored = RegistryEntries::Robot_EnclosureInstalled.Get().GetInt(); });
        EXPECT_EQ(installed, stored);
    }
}

// The two queries return a different number of values, so the argument list is built to fit each
// row. The first has two floats; the second has an extra integer behind them and is expected to
// return 156, 65 and 1.
TEST(DeviceTransportJobTest, ThePositionQueriesAnswerInMillimetresAndDegrees)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    CommandClient client(host.block.id());
    // No motor: the arm reads as standing at the joint origin.
    const struct
    {
        int32_t token;
        float first;
        float second;
        int32_t third;
    } cases[] = {
        {DeviceTransport::TOKEN_PPOS_QUERY, 0.0f, 0.0f, -1},
        {DeviceTransport::TOKEN_CPOS_QUERY, 156.0f, 65.0f, 1},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.token);
        auto* command = new TotabSignal(each.token);
        // The chain is assembled from owning pointers, and setNext passes the rest of the list on
        // to the element in front.
        std::unique_ptr<ParElem> chain = std::make_unique<ParElemFixed>(0.0f, ParElem::DIR_OUT, false, 0, false, 3);
        auto second = std::make_unique<ParElemFixed>(0.0f, ParElem::DIR_OUT, false, 0, false, 3);
        // The integer must be attached before second is moved into the chain, as second is null
        // afterwards. A third value of -1 in the table means that there is no such argument.
        if (each.third >= 0)
            second->setNext(std::make_unique<ParElemInt>(0, ParElem::DIR_OUT, false, 0, false));
        chain->setNext(std::move(second));
        command->setArgList(std::move(chain));
        // Starting values of -1 differ from all expected floats, so a missing answer fails the
        // test. For the row without an integer, third simply stays at the expected -1.
        float first = -1.0f;
        float other = -1.0f;
        int32_t third = -1;
        client.Send(command, host.process->GetPid(), [&](TotabSignal& answer) {
            first = answer.getFloat(0, 0);
            other = answer.getFloat(1, 0);
            if (each.third >= 0)
                third = answer.getInt(2, 0);
        });
        EXPECT_EQ(0, client.reply);
        EXPECT_NEAR(each.first, first, 0.001);
        EXPECT_NEAR(each.second, other, 0.001);
        EXPECT_EQ(each.third, third);
    }
}
}  // namespace

namespace
{
// All three destinations are refused with reply 29607, but the error event depends on the job: the
// path move reports 29605, the virtual tool move 29607. The first destination lies 5000 above the
// upper limit at 90 degrees, the other two use 400000.
TEST(DeviceTransportJobTest, ADestinationOutOfReachIsRefusedWithItsEvent)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    const PathCalculator_Base& open = ContourBasedPathComputation::instance().open;
    const struct
    {
        const char* name;
        int32_t job;
        PhysPosYTZ destination;
        int32_t reply;
        int32_t errorEvent;
    } cases[] = {
        {"far outside the housing", JOB_MOVE_YT_WITH_PATH, PhysPosYTZ(open.upperLimitAt(90.0) + 5000.0, 90.0), 29607,
         29605},
        {"beyond the axis range", JOB_MOVE_YT_WITH_PATH, PhysPosYTZ(400000.0, 90.0), 29607, 29605},
        {"the virtual tool cannot reach it", JOB_MOVE_YTVIRTUALTOOL, PhysPosYTZ(400000.0, 90.0), 29607, 29607},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        // Full flags and operating 1 make sure that the refusal comes from the destination and not
        // from the state, which would give 29514.
        TransportDeviceHost::ResetDevice(F::FULL, 1);
        const ReturnedJob back = client.Run(
            new ActionDeviceTransport_Public(each.job, RobotCoordTrans_Needle(each.destination, RCP::zero())));
        EXPECT_EQ(each.reply, back.reply);
        EXPECT_EQ(each.errorEvent, back.errorEvent);
        std::string cookie;
        TransportDeviceHost::OnDevice([&](DeviceTransport& device) { cookie = device.TMC_current.toString(); });
        EXPECT_EQ("UM='',UP1=0", cookie) << "a refused move leaves the cookie";
    }
}
}  // namespace

namespace
{
// A report that arrives while the switch-off runs must not produce a record, unlike one that
// arrives while the device is idle. The subscriber should therefore see two records in all, one
// for the switch-off and one for the range check sent afterwards.
TEST(DeviceTransportJobTest, ADriveReportWhileAJobRunsNotifiesNobody)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    TransportClient subscriber(host.block.id());
    TransportDeviceHost::ResetDevice(F::FULL, 1);
    DeviceTransport::instance().subscribe(subscriber.pid, &subscriber);
    auto* report = new BLDCMotorAsyncNotification(nullptr, 1002, BLDCMotorDrive::DriveStatusFlags::ERR_POSDEV, {}, "");
    report->setConsumer(&DeviceTransport::instance());
    // The report waits behind the job in the device's queue, ahead of the job's first drive action, which
    // comes back at once: it arrives while the job runs.
    const ReturnedJob back =
        client.RunFollowedBy(new ActionDeviceTransport_Public(JOB_OFF), report, host.process->GetPid());
    ASSERT_TRUE(WaitUntil([&] { return !subscriber.Notified().empty(); }));
    // A job that comes after shows that nothing else is on its way.
    client.Run(new ActionDeviceTransport_Public(JOB_CHECK_RANGE_BED));
    ASSERT_TRUE(WaitUntil([&] { return subscriber.Notified().size() >= 2; }));
    const std::vector<NotifiedRecord> records = subscriber.Notified();
    // A record for the drive report would make this three, or would take the second place, which
    // the last check excludes.
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(back.jobId, records[0].ujtid);
    EXPECT_NE(DeviceTransport::DRIVE_REPORT_UJTID, records[1].ujtid);
    TransportDeviceHost::ResetDevice();
}
}  // namespace

#include "ReferenceMarkScanData.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"

namespace
{
// Builds a scan with its factory and checks that the inner job points to the caller's mark data,
// takes its destination from the mark's center and carries the open housing permission. The run
// then ends with reply 3 for KIND_PLAIN data.
TEST(DeviceTransportJobTest, AMarkJobDrivesToTheMarksCenterAndAScanOfPlainDataFinishesWith3)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    TransportDeviceHost::ResetDevice(F::FULL, 1);
    // The job keeps a pointer to this object, as the address check below shows, so the mark must
    // live until the run is over.
    ReferenceMarkScanData mark(ReferenceMarkScanData::KIND_PLAIN,
                               RobotCoordTrans_ReflectionSensorDetector(PhysPosXYZ(10000.0, 150000.0), RCP::zero()), 0.0);
    std::string text;
    OpSeqActionSerial* job = scanJob(mark, true, CTALP("~HW:SCAN:SPOT 10,150", 0), nullptr, text);
    auto* scan = signalCast<ActionDeviceTransport_ScanRefMark>(job->getpDependantOpSeqAction(1));
    ASSERT_NE(nullptr, scan);
    EXPECT_EQ(&mark, scan->RefMarkScanData);
    EXPECT_TRUE(scan->PathControl_AllowOpenHousing);
    EXPECT_DOUBLE_EQ(10000.0, scan->RCT_Destination->xyz().x);
    EXPECT_EQ("Scan " + scan->RCT_Destination->tool().Name + " UM='~HW:SCAN:SPOT 10,150',UP1=0", text);
    EXPECT_EQ(3, client.Run(job).reply);
    TransportDeviceHost::ResetDevice();
}
}  // namespace
