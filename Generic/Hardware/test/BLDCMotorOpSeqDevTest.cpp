/*
 * Sends jobs to motor devices in a simulated cell and checks what comes back: the reply, the drive
 * registers, the events and the log buffers. Most tests pass an action to cell.Finish and look at
 * the returned job; registers are prepared and read through the cell, and Tick runs the cycles in
 * which the device supervises its motor. Work on the device itself is mostly wrapped in InHost,
 * and results that arrive on other threads are awaited with WaitUntil. The first fixture starts
 * without the index, the second finds it up front so that moves are accepted, and the last test
 * builds a device without a cell.
 */
#include "BLDCDeviceTestSupport.h"
#include "EETagHandler.h"
#include "BLDCMotorAsyncNotification.h"
#include "DiagCounter.h"
#include "ParameterAccess.h"
#include "PanicRecorder.h"
#include "TagEventSig.h"
#include "OSUtil.h"
#include "OpSeqDeviceProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace
{
using A = BLDCMotorAction;
using D = BLDCMotorDrive;
using Flags = BLDCMotorDrive::DriveStatusFlags;
constexpr uint32_t BASE = BLDCCell::MOTOR_BASE_1;
constexpr uint32_t CONTROLLER = BLDCCell::CONTROLLER_BASE_1;

bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class BLDCMotorOpSeqDevTest : public ::testing::Test
{
protected:
    // The index of motor 1 found by a search.
    void FindIndex() { ASSERT_EQ(A::RA_DONE, cell.Finish(new A(1, A::FIND_INDEX, 100)).reply); }
    // A buffer that does not exist gives an empty list, so a caller cannot tell it from one
    // without entries. The lookup runs in the device's host, the reading of the entries afterwards
    // outside it.
    std::vector<std::string> Entries(const std::string& name)
    {
        bool found = false;
        cell.InHost(*cell.one, [&] { found = cell.one->findBuffer(name) != nullptr; });
        return found ? cell.diag.entries(name) : std::vector<std::string>{};
    }
    // What a monitor error of motor 1 leaves: its event, the drive switched off, the receiver told of the
    // result, and the "C-Mon Error" record in the event log.
    void ExpectMonitorStop(const std::string& lastNotification, const char* event, const char* result)
    {
        // Only the event is waited for. The control register is read once afterwards, so the
        // switch-off has to be done by the time the event has arrived.
        EXPECT_TRUE(WaitUntil([&] { return Has(cell.events.Entries(), event); })) << event;
        EXPECT_EQ(0u, cell.Reg(CONTROLLER, 0) & D::CTRL_ENABLED) << event;
        EXPECT_NE(std::string::npos, lastNotification.find(std::string(", replyStr=") + result)) << lastNotification;
        const std::vector<std::string> eventLog = Entries("BLDCEVENT_AxisOne");
        // The record starts with 0 where the end record of a move carries the job's umid. The text
        // between the quotes varies, so only the start and the result name at the end are
        // compared.
        EXPECT_TRUE(std::any_of(eventLog.begin(), eventLog.end(), [&](const std::string& line) {
            return line.starts_with("0,FAIL,C-Mon Error,'") && line.ends_with(result);
        })) << event;
    }

    BLDCCell cell;
};

TEST_F(BLDCMotorOpSeqDevTest, JobsOutsideTheTableAndMotorsWithoutDeviceComeBackAborted)
{
    // Set up before the first job, so that the last check can show that bad job numbers and an
    // unknown motor are answered by a reply and not by a panic.
    PanicRecorder panics;
    for (int32_t job : {27, -1, 1000})
        EXPECT_EQ(A::RE_ABORTED, cell.Finish(new A(1, job)).reply) << job;
    EXPECT_EQ(A::RE_ABORTED, cell.Finish(new A(9, A::GET_ACTPOS)).reply);
    // the channel is free again
    cell.SetReg(BASE, D::OFFSET_ACTUAL_POSITION, 77);
    // The false keeps cycles from running during the job, so the register still holds the 77
    // written above when it is read.
    EXPECT_EQ(77, cell.Finish(new A(1, A::GET_ACTPOS), false).encoderValue);
    EXPECT_TRUE(panics.Texts().empty());
}

// Truncation drops the half towards zero on both sides, giving 5 and -5. Rounding down would give
// -6 in the second case, and rounding halves away from zero 6 and -6, so the pair of cases tells
// these apart.
TEST_F(BLDCMotorOpSeqDevTest, TheActualPositionIsTheTruncatedAverageOfTenReadings)
{
    struct Case
    {
        int32_t first;
        int32_t step;
        int32_t average;
    };
    // 1..10 and -1..-10 average 5.5 and -5.5
    for (const Case& c : {Case{1, 1, 5}, Case{-1, -1, -5}})
    {
        // The readings are unsigned register words, so -1 goes in as 0xFFFFFFFF. The device has to
        // take them as signed before it sums them, or the negative case could not average to -5.
        std::deque<uint32_t> readings;
        for (int32_t i = 0; i < 10; ++i)
            readings.push_back(static_cast<uint32_t>(c.first + i * c.step));
        cell.fpga.SetReadings(BASE, D::OFFSET_ACTUAL_POSITION, readings);
        EXPECT_EQ(c.average, cell.Finish(new A(1, A::GET_ACTPOS), false).encoderValue) << c.first;
    }
}

TEST_F(BLDCMotorOpSeqDevTest, TheDevicePublishesItsValuesWithTheBlocksTraceSignalProbe)
{
    cell.responderOne.setPosition(321);
    cell.Tick();
    int32_t position = 0;
    bool found = true;
    // The results leave the lambda through the two locals and are checked after Run has returned.
    // One missing trace point is enough to turn found to false, and it stays false.
    cell.Run([&] {
        TraceSignalProbe::FoundPoint point{};
        for (const char* suffix : {"StatusReg", "RemDistance", "Trip", "BlockCounter", "CtrlDecayCounter", "TransMon",
                                   "ContMon"})
            found = found && TraceSignalProbe::instance()->findTracePoint(std::string("AxisTwo") + suffix, point);
        found = found && TraceSignalProbe::instance()->findTracePoint("AxisOneActPos", point);
        // The probe hands out the address of the device's value, not a copy, so it is read in the
        // host of that device.
        cell.InHost(*cell.one, [&] { position = *static_cast<const int32_t*>(point.address); });
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(321, position);
}

TEST_F(BLDCMotorOpSeqDevTest, WhileJobsAreDeniedTheyFinishDoneWithoutRunningUntilAllowedAgain)
{
    cell.responderOne.setPosition(400);
    EXPECT_EQ(A::RA_DONE, cell.Finish(new A(1, A::DENY_OPSEQ_CMD, 1)).reply);
    // A denied job answers RA_DONE just like one that ran. Only the encoderValue, left at 0
    // although the motor stands at 400, shows that nothing was read.
    const ReturnedJob denied = cell.Finish(new A(1, A::GET_ACTPOS), false);
    EXPECT_EQ(A::RA_DONE, denied.reply);
    EXPECT_EQ(0, denied.encoderValue);
    // This job has to get through while others are denied, or the denial could not be lifted by a
    // job.
    EXPECT_EQ(A::RA_DONE, cell.Finish(new A(1, A::ALLOW_OPSEQ_CMD)).reply);
    EXPECT_EQ(400, cell.Finish(new A(1, A::GET_ACTPOS), false).encoderValue);
}

TEST_F(BLDCMotorOpSeqDevTest, WithoutTheIndexMovesReferencesAndMonitorStatesAreRefused)
{
    // No FindIndex call comes before this, since the refusal depends on the index being absent.
    // GET_ACTPOS is not in the list because it is answered without the index, as the averaging
    // test shows.
    for (int32_t job : {A::MOVE_RELATIVE, A::MOVE_ABSOLUTE, A::SET_ACTPOS_TO_REF, A::CONT_MON_STATE_GET})
        EXPECT_EQ(A::RE_NO_INDEX_OR_MOTOR_FOUND, cell.Finish(new A(1, job, 10)).reply) << job;
}

TEST_F(BLDCMotorOpSeqDevTest, TheIndexSearchRunsOnceUnlessForced)
{
    const ReturnedJob search = cell.Finish(new A(1, A::FIND_INDEX, 100));
    EXPECT_EQ(A::RA_DONE, search.reply);
    EXPECT_EQ("trial #1, time=100ms", search.startText);
    EXPECT_EQ("curr=2168mA, idxSeen=1", search.positionsText);
    // With the index already found the job is answered RA_DONE without a new trial, so the count
    // stays at 1. The forced job searches regardless and takes it to 2.
    EXPECT_EQ(A::RA_DONE, cell.Finish(new A(1, A::FIND_INDEX, 100)).reply);
    EXPECT_EQ(1, cell.one->getSearchTrialCount());
    EXPECT_EQ(A::RA_DONE, cell.Finish(new A(1, A::FIND_INDEX_FORCED, 80)).reply);
    EXPECT_EQ(2, cell.one->getSearchTrialCount());
    const std::vector<std::string> events = Entries("BLDCEVENT_AxisOne");
    EXPECT_TRUE(Has(events, "0,ok,FIND_INDEX,'curr=2168mA, idxSeen=1',RA_DONE"));
    EXPECT_TRUE(Has(events, "0,ok,FIND_INDEX_FORCED,'curr=2168mA, idxSeen=1',RA_DONE"));
}

TEST_F(BLDCMotorOpSeqDevTest, ReferencingRewritesTheOffsetSoThatTheActualPositionBecomesTheReference)
{
    FindIndex();
    cell.SetReg(BASE, D::OFFSET_CALIBRATION, 50);
    cell.SetReg(BASE, D::OFFSET_ACTUAL_POSITION, 400);
    // no cycle runs: the register keeps the reading the job started with
    const ReturnedJob reference = cell.Finish(new A(1, A::SET_ACTPOS_TO_REF, 1000), false);
    EXPECT_EQ(A::RA_DONE, reference.reply);
    // The offset moves by the reference minus the actual position: 50 + (1000 - 400) = 650.
    EXPECT_EQ(650u, cell.Reg(BASE, D::OFFSET_CALIBRATION));
    // The target is moved to the new reference along with the switch to POSITION mode, so the
    // drive is told to hold the place where the motor stands.
    EXPECT_EQ(1000u, cell.Reg(BASE, D::OFFSET_TARGET_POSITION));
    EXPECT_EQ(D::POSITION, cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF);
    EXPECT_EQ("PSc=400cnts,PCc=400cnts,PTc=1000cnts", reference.startText);

    // INIT with the index found: no search, position 0
    const ReturnedJob init = cell.Finish(new A(1, A::INIT), false);
    EXPECT_EQ(A::RA_DONE, init.reply);
    // Same rule with the reference 0. The actual position still reads 400, as no cycle has applied
    // the new offset, so the result is 650 + (0 - 400) = 250.
    EXPECT_EQ(static_cast<uint32_t>(650 - 400), cell.Reg(BASE, D::OFFSET_CALIBRATION));
    EXPECT_EQ("pos_set=0cnts", init.startText);
    EXPECT_EQ(1, cell.one->getSearchTrialCount());
}

TEST_F(BLDCMotorOpSeqDevTest, InitSearchesTheIndexFirstWhenItIsNotFound)
{
    cell.SetReg(BASE, D::OFFSET_CALIBRATION, 50);
    cell.SetReg(BASE, D::OFFSET_ACTUAL_POSITION, 400);
    EXPECT_EQ(A::RA_DONE, cell.Finish(new A(1, A::INIT), false).reply);
    EXPECT_TRUE(cell.one->isIndexFound());
    EXPECT_EQ(1, cell.one->getSearchTrialCount());
    // 50 + (0 - 400) = -350, held in the unsigned register as its two's complement. The search
    // that INIT ran first does not change this sum.
    EXPECT_EQ(static_cast<uint32_t>(-350), cell.Reg(BASE, D::OFFSET_CALIBRATION));
}

TEST_F(BLDCMotorOpSeqDevTest, JobsThatCommandTheDriveAreRefusedWhileAnotherOwnerHoldsIt)
{
    FindIndex();
    // The address of this local stands for the other owner. The same address must be given to
    // release, so the variable has to live until then.
    const int other = 0;
    cell.InHost(*cell.one, [&] { cell.one->getDrive().allocate(&other); });
    const uint32_t mode = cell.Reg(BASE, D::OFFSET_MODE);
    // All jobs get the same parameters, with D::RUN first. MOVE_ABSOLUTE takes that one as its
    // target position, which is the 13 of PTu in the start record below.
    for (int32_t job : {A::SET_MODE, A::SHUTDOWN, A::MOVE_ABSOLUTE, A::SET_ACTPOS_TO_REF, A::FIND_INDEX_FORCED,
                        A::CHECK_COILS})
        EXPECT_EQ(A::RE_CONCURRENCY, cell.Finish(new A(1, job, D::RUN, 5, 5, 5)).reply) << job;
    // The mode word read before the loop shows that no refused job has reached the drive, not even
    // SET_MODE.
    EXPECT_EQ(mode, cell.Reg(BASE, D::OFFSET_MODE));
    // the move's start record was logged before it was refused
    const std::vector<std::string> log = Entries("BLDCACTLOG_AxisOne");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find(",start,MOVE_ABSOLUTE,'PSu=0Cnts,PCu=0Cnts,PTu=13Cnts',") != std::string::npos;
    }));
    cell.InHost(*cell.one, [&] { cell.one->getDrive().release(&other); });
    EXPECT_EQ(A::RA_DONE, cell.Finish(new A(1, A::SET_MODE, D::RUN, 5, 5, 5)).reply);
    EXPECT_EQ(D::RUN, cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF);
}

// A device that keeps the texts of the drive reports handed to it; any thread reads them.
class ReportTarget : public OpSeqDeviceGeneric
{
public:
    explicit ReportTarget(const char* name) : OpSeqDeviceGeneric(false, 1, name, false, false) {}
    void doAction(uint32_t, bool) override {}
    // A notification ends here: its text is copied under the lock, then the signal is freed and
    // must not be used again. Any other signal is passed on to the base class and is not freed
    // here.
    void receiveSignal(SigBase* signal) override
    {
        auto* notification = signalCast<BLDCMotorAsyncNotification>(signal);
        if (notification == nullptr)
            return OpSeqDeviceGeneric::receiveSignal(signal);
        {
            std::lock_guard<std::mutex> guard(mutex);
            texts.push_back(notification->text());
        }
        signal->free();
    }
    // Returns a copy made under the lock, so the caller can go through it while further reports
    // arrive.
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return texts;
    }

private:
    std::mutex mutex;
    std::vector<std::string> texts;
};

// A device process that counts the drive reports its own handler gets.
class ReportHost : public OpSeqDeviceProcess
{
public:
    ReportHost() : OpSeqDeviceProcess("BLDCNotified", true, 20) {}
    // Counts a report but does not consume it: the signal goes to the base class in either case
    // and must not be freed here.
    void sigHandler(SigBase* signal) override
    {
        if (signalCast<BLDCMotorAsyncNotification>(signal) != nullptr)
            ++reports;
        OpSeqDeviceProcess::sigHandler(signal);
    }
    // Atomic because the process's handler counts while the test thread reads.
    std::atomic<size_t> reports{0};
};

// The receiver of the drive reports: a device process of the cell's block hosting two devices, of which
// the second is the one registered as receiver. What reaches the other device or the process's own
// handler instead is counted apart.
class NotificationReceiver
{
public:
    // The process is created and started inside the cell's block. Both devices are added before
    // Start, and the pid is taken after it; the pid and ReceiverWord together form the address
    // that a test registers with the motor device.
    explicit NotificationReceiver(BLDCCell& cell) : cell(cell)
    {
        cell.Run([&] {
            process = std::make_unique<ReportHost>();
            process->addDevice(&first);
            process->addDevice(&named);
            process->Start();
            pid = process->GetPid();
        });
    }
    ~NotificationReceiver()
    {
        // The process holds the addresses of both devices, so it is removed, again inside the
        // block, before those members are destroyed.
        cell.Run([&] { process.reset(); });
    }
    std::vector<std::string> Texts() { return named.Texts(); }
    size_t Misrouted() { return process->reports + first.Texts().size(); }
    uint32_t ReceiverWord() const { return named.getHandle(); }
    int32_t pid = 0;

private:
    BLDCCell& cell;
    ReportTarget first{"ReportFirst"};
    ReportTarget named{"ReportNamed"};
    std::unique_ptr<ReportHost> process;
};

TEST_F(BLDCMotorOpSeqDevTest, ANewHardwareErrorRaisesItsEventSwitchesTheDriveOffAndNotifiesTheReceiver)
{
    NotificationReceiver receiver(cell);
    cell.InHost(*cell.one, [&] {
        cell.one->setAsyncNotificationReceiver(receiver.pid, static_cast<int32_t>(receiver.ReceiverWord()));
    });
    cell.Tick(2);
    struct Case
    {
        uint32_t controlBit;
        const char* event;
        const char* result;
    };
    const Case cases[] = {
        {D::CTRL_OVER_CURRENT, "E66200,1", "RE_OVER_CURRENT"},
        {D::CTRL_POSITION_LIMIT, "E66100,1", "RE_POSITION_LIMIT_ERROR"},
        {D::CTRL_ENCODER_ERROR, "E66000,1", "RE_ENCODER_FAILED"},
    };
    size_t notified = 0;
    for (const Case& c : cases)
    {
        // The enable bit is set again for each case because the error before it switched the drive
        // off. Without it the later check for a cleared bit would pass even if the device did
        // nothing.
        cell.SetReg(CONTROLLER, 0, cell.Reg(CONTROLLER, 0) | c.controlBit | D::CTRL_ENABLED);
        // Each poll runs one more cycle, since the supervision sees the changed register only in a
        // cycle. The loop ends as soon as one more report than before has reached the receiver.
        ASSERT_TRUE(WaitUntil([&] {
            cell.Tick();
            return receiver.Texts().size() > notified;
        })) << c.event;
        ++notified;
        EXPECT_EQ(0u, receiver.Texts().back().find(std::string(" errorCode=")));
        EXPECT_EQ(0u, receiver.Misrouted());
        ExpectMonitorStop(receiver.Texts().back(), c.event, c.result);
    }
    // an unchanged status word raises nothing more
    ASSERT_TRUE(cell.events.Drain());
    // Counted only after draining, so that an event still on its way from the last case is not
    // taken for one raised by the three cycles below.
    const size_t seen = cell.events.Entries().size();
    cell.Tick(3);
    // the host has handled the three cycles, and the target everything sent meanwhile
    cell.InHost(*cell.one, [] {});
    ASSERT_TRUE(cell.events.Drain());
    EXPECT_EQ(seen, cell.events.Entries().size());
    EXPECT_EQ(notified, receiver.Texts().size());
}

TEST_F(BLDCMotorOpSeqDevTest, APositionDeviationAndAnOverTemperatureOfAStandingMotorRaiseTheirEvents)
{
    NotificationReceiver receiver(cell);
    cell.InHost(*cell.one, [&] {
        cell.one->setAsyncNotificationReceiver(receiver.pid, static_cast<int32_t>(receiver.ReceiverWord()));
    });
    cell.Tick(2);
    struct Case
    {
        // Changes the drive's configuration so that the error comes, and back.
        std::function<void(D&, bool)> provoke;
        const char* event;
        const char* result;
    };
    // Both configurations are saved up front. Each case changes single fields of a copy and puts
    // the saved values back afterwards, so the next case starts from the normal settings.
    const ContinuousMonitorConfig standing = cell.one->getDrive().getContinuousMonitorConfig();
    const ThermalSimulationConfig thermal = cell.one->getDrive().getThermalSimulationConfig();
    const Case cases[] = {
        // the fixed 471 mA of the standing motor above a limit of 0 mA for two cycles
        {[&](D& drive, bool on) {
             ContinuousMonitorConfig config = standing;
             config.PosDev_CurrentLimit_mA = on ? 0 : standing.PosDev_CurrentLimit_mA;
             config.PosDevTimeout_ms = on ? 2 * BLDCCell::TICK_MS : standing.PosDevTimeout_ms;
             drive.setContinuousMonitorConfig(config);
         },
         "E66500,1", "RE_POSITION_DEVIATION"},
        // the same current heating the motor far beyond its threshold in one cycle
        {[&](D& drive, bool on) {
             ThermalSimulationConfig config = thermal;
             config.ISqrToDegPerSecmAmA = on ? 1.0 : thermal.ISqrToDegPerSecmAmA;
             drive.setThermalSimulationConfig(config);
         },
         "E66600,1", "RE_OVER_TEMP"},
    };
    size_t notified = 0;
    for (const Case& c : cases)
    {
        cell.SetReg(CONTROLLER, 0, cell.Reg(CONTROLLER, 0) | D::CTRL_ENABLED);
        cell.InHost(*cell.one, [&] { c.provoke(cell.one->getDrive(), true); });
        ASSERT_TRUE(WaitUntil([&] {
            cell.Tick();
            return receiver.Texts().size() > notified;
        })) << c.event;
        // Taken from the list and not counted up by one: the error stays provoked while the loop
        // runs cycles, so more than one report may have come in.
        notified = receiver.Texts().size();
        // Switched back before the next case, so that this error cannot be reported in place of
        // the one expected there.
        cell.InHost(*cell.one, [&] { c.provoke(cell.one->getDrive(), false); });
        ExpectMonitorStop(receiver.Texts().back(), c.event, c.result);
    }
}

TEST_F(BLDCMotorOpSeqDevTest, DefaultParametersAreSetByIdWithinTheirRanges)
{
    cell.InHost(*cell.one, [&] {
        MotorDefaultParams params = cell.one->getMotorDefaultParams();
        struct Case
        {
            uint32_t id;
            double value;
            bool taken;
        };
        // Id 11 is tried below and within its range, and the accepted 3500 is what Current holds
        // afterwards. A false in the last column does not tell an unknown id from a value out of
        // range, as the check joins both flags.
        const Case cases[] = {{11, 400, false}, {11, 3500, true}, {0, 300.0, true}, {12, 600, false}, {16, 1, false}};
        for (const Case& c : cases)
        {
            ParameterAccess request(c.id, true, c.value);
            params.access(request);
            EXPECT_EQ(c.taken, request.found && request.inRange) << c.id << "=" << c.value;
        }
        EXPECT_EQ(3500, params.Current);
        // The 300 was written through id 0 and is read back through id 1, so both ids reach the
        // speed.
        ParameterAccess speed(1, false, 0);
        params.access(speed);
        EXPECT_EQ(300.0, speed.value);
        EXPECT_EQ("Speed_Cnts/ms", [&] {
            ParameterAccess named(0, false, 0);
            params.access(named);
            return named.name;
        }());
        // The assignment changes only the local copy. setMotorDefaultParams hands it to the
        // device, which carries the drop zone on into the drive's default monitor configuration.
        params.DropZoneSize = 77;
        cell.one->setMotorDefaultParams(params);
        EXPECT_EQ(77, cell.one->getDrive().getDefaultTransientMonitorConfig().DropZoneSize_cnts);
        EXPECT_EQ(cell.one.get(), cell.one->getMotorDefaultParams().owner);
    });
}

TEST_F(BLDCMotorOpSeqDevTest, EveryJobLeavesItsEndRecordInTheActionLogAndAFailedOneInTheEventLogToo)
{
    const ReturnedJob done = cell.Finish(new A(1, A::GET_ACTPOS));
    // Fails because this fixture has not found the index, while GET_ACTPOS above does not need it.
    // That gives one job of each outcome without any motion.
    const ReturnedJob failed = cell.Finish(new A(1, A::MOVE_ABSOLUTE, 5));
    const std::string doneEnd = std::to_string(done.umid) + ",end,GET_ACTPOS,'',RA_DONE";
    const std::string failedEnd = std::to_string(failed.umid) + ",FAIL,MOVE_ABSOLUTE,'',RE_NO_INDEX_OR_MOTOR_FOUND";
    EXPECT_TRUE(Has(Entries("BLDCACTLOG_AxisOne"), doneEnd));
    EXPECT_TRUE(Has(Entries("BLDCACTLOG_AxisOne"), failedEnd));
    EXPECT_TRUE(Has(Entries("BLDCEVENT_AxisOne"), failedEnd));
    EXPECT_FALSE(Has(Entries("BLDCEVENT_AxisOne"), doneEnd));
}
}  // namespace

namespace
{
class BLDCMoveTest : public ::testing::Test
{
protected:
    // Moves are refused without the index, so it is searched before every test. The cell is
    // already built here, as members are initialised before the constructor body. EXPECT is used
    // because ASSERT returns from its function, which a constructor does not allow.
    BLDCMoveTest() { EXPECT_EQ(A::RA_DONE, cell.Finish(new A(1, A::FIND_INDEX, 100)).reply); }
    std::vector<std::string> Entries(const std::string& name)
    {
        bool found = false;
        cell.InHost(*cell.one, [&] { found = cell.one->findBuffer(name) != nullptr; });
        return found ? cell.diag.entries(name) : std::vector<std::string>{};
    }
    // The calls of the axis's counter of that name.
    std::vector<std::string> Counted(const std::string& name)
    {
        bool found = false;
        cell.InHost(*cell.one, [&] { found = cell.one->findCounter(name) != nullptr; });
        return found ? cell.diag.counter(name).calls : std::vector<std::string>{};
    }

    BLDCCell cell{0, 360};
};

TEST_F(BLDCMoveTest, AMoveTheMotorFollowsEndsDoneAndLogsSevenLinesInTheLongAndShortLogsOnly)
{
    const ReturnedJob move = cell.Finish(new A(1, A::MOVE_ABSOLUTE, 5000, 100, 1250, 0));
    EXPECT_EQ(A::RA_DONE, move.reply);
    EXPECT_EQ(5000, move.encoderValue);
    EXPECT_EQ("PSu=0Cnts,PCu=5000Cnts,PTu=5000Cnts,RF=BLDCMD_TM_RESFL_NONE", move.positionsText);
    EXPECT_EQ(5000u, cell.Reg(BASE, D::OFFSET_TARGET_POSITION));
    const std::string umid = std::to_string(move.umid);
    const std::vector<std::string> log = Entries("BLDCACTLOG_AxisOne");
    EXPECT_TRUE(Has(log, umid + ",start,MOVE_ABSOLUTE,'PSu=0Cnts,PCu=0Cnts,PTu=5000Cnts',"));
    EXPECT_TRUE(Has(log, umid + ",end,MOVE_ABSOLUTE,'',RA_DONE"));
    const std::vector<std::string> lines = Entries("BLDCDAMV_S_AxisOne");
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ(umid + ",J=MOVE_ABSOLUTE,RSJ=RA_DONE,RSD=RA_DONE", lines[0]);
    EXPECT_EQ(0u, lines[1].find(umid + ",TMF='"));
    EXPECT_NE(std::string::npos, lines[1].find("Arrvd.|"));
    EXPECT_NE(std::string::npos, lines[2].find(",PSc=0cnts,PCc=5000cnts,PTc=5000cnts"));
    // Both logs are equal only because a single move has run. From the second move on they differ,
    // as the short one keeps just the last move.
    EXPECT_EQ(lines, std::vector<std::string>(Entries("BLDCDAMV_L_AxisOne")));
    EXPECT_TRUE(Entries("BLDCDAMVFAIL_S_AxisOne").empty());
    EXPECT_TRUE(Entries("BLDCDAMVFAIL_L_AxisOne").empty());
}

TEST_F(BLDCMoveTest, AHeldMotorEndsTheMoveWithTheDrivesBlockResultAndLogsItAsFailed)
{
    cell.responderOne.hold(true);
    const ReturnedJob move = cell.Finish(new A(1, A::MOVE_RELATIVE, 3000, 100, 1250, 0));
    // The reply is the drive's own result code, passed through unchanged, and not one of the
    // action's codes.
    EXPECT_EQ(D::RE_UNEXPECTED_BLOCKED, move.reply);
    EXPECT_NE(std::string::npos, move.positionsText.find(",RF=BLDCMD_TM_RESFL_ERROR"));
    const std::vector<std::string> failed = Entries("BLDCDAMVFAIL_S_AxisOne");
    ASSERT_EQ(7u, failed.size());
    EXPECT_EQ(std::to_string(move.umid) + ",J=MOVE_RELATIVE,RSJ=RE_UNEXPECTED_BLOCKED,RSD=RE_UNEXPECTED_BLOCKED",
              failed[0]);
    EXPECT_EQ(failed, Entries("BLDCDAMVFAIL_L_AxisOne"));
    EXPECT_TRUE(Has(Entries("BLDCEVENT_AxisOne"),
                    std::to_string(move.umid) + ",FAIL,MOVE_RELATIVE,'',RE_UNEXPECTED_BLOCKED"));
}

TEST_F(BLDCMoveTest, MovesAreCountedAndTheirDistanceInWholeUnitsCarryingTheRest)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(A::RA_DONE, cell.Finish(new A(1, A::MOVE_RELATIVE, 200, 100, 1250, 0)).reply);
    EXPECT_EQ(3u, Counted("AxisOne_MOVES").size());
    // With a unit of 360 the three moves sum up to 200, then 400, which counts one unit and
    // carries 40, then 240. Without the carried rest no move of 200 would ever reach a unit.
    EXPECT_EQ(1u, Counted("AxisOne_DIS").size());
    // a move by 0 counts neither
    EXPECT_EQ(A::RA_DONE, cell.Finish(new A(1, A::MOVE_RELATIVE, 0, 100, 1250, 0)).reply);
    EXPECT_EQ(3u, Counted("AxisOne_MOVES").size());
    // only the last move stays in the short log
    const std::vector<std::string> lines = Entries("BLDCDAMV_S_AxisOne");
    ASSERT_EQ(7u, lines.size());
    // The last move was the one by 0, so start, current and target position are all the 600
    // reached by the three moves before it.
    EXPECT_NE(std::string::npos, lines[2].find(",PSc=600cnts,PCc=600cnts,PTc=600cnts"));
    // Four moves of seven lines each: the move by 0 is logged although it is not counted.
    EXPECT_EQ(28u, Entries("BLDCDAMV_L_AxisOne").size());
}

TEST_F(BLDCMoveTest, AnAbortEndsARunningMoveAtOnceAsAborted)
{
    cell.responderOne.hold(true);
    // Execute is used in place of Finish because the test has to go on while the move is still
    // running. The held motor keeps it from arriving at its target.
    cell.Execute(new A(1, A::MOVE_ABSOLUTE, 100000, 100, 1250, 0));
    ASSERT_TRUE(WaitUntil([&] { return (cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF) == D::POSITION; }));
    // the supervision has seen the move start
    cell.Tick(2);
    std::string text;
    // Both abort steps are run in the device's host within a single call, so they follow each
    // other directly there.
    BLDCDeviceCallSig::call(
        *cell.one,
        [&](std::string&) {
            cell.one->abortStart();
            cell.one->abortDone();
            return 0;
        },
        text);
    // The first returned job is the index search of the fixture's constructor, so the aborted move
    // is the second and the last in the list.
    ASSERT_TRUE(WaitUntil([&] { return cell.requester->Returned().size() == 2; }));
    const ReturnedJob aborted = cell.requester->Returned().back();
    EXPECT_EQ(A::RE_ABORTED, aborted.reply);
    EXPECT_NE(std::string::npos, aborted.positionsText.find(",RF=BLDCMD_TM_RESFL_ABORTED"));
    EXPECT_EQ(0u, cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF);
}
}  // namespace

namespace
{
TEST(BLDCMotorOpSeqDevAloneTest, TheDistanceUnitIsAtLeast360AndSetOnceAndAnUnknownActivationTypePanics)
{
    TestFpga fpga;
    EETagHandler tagHandler;
    PanicRecorder panics;
    {
        // The inner scope ends the device's life before the checks below, which expect findDevice
        // to no longer know motor 5.
        BLDCMotorOpSeqDev device(5, 5, "Lone", BLDCCell::MOTOR_BASE_1, BLDCCell::CONTROLLER_BASE_1, 0, 5.0);
        // 359 is below the least unit and panics, 360 is accepted, and 720 panics because the unit
        // is already set. That makes two equal texts in the recorder, ahead of the one about the
        // activation type.
        device.setupTotalDistanceDiagCounter(359);
        device.setupTotalDistanceDiagCounter(360);
        device.setupTotalDistanceDiagCounter(720);
        device.registerTagWithHandler(0, 2);
        TagEventSig event("Motor05");
        event.setEvent(TagEventSig::EVENT_READ);
        device.onTagEvent(&event);
        EXPECT_EQ(&device, BLDCMotorOpSeqDev::findDevice(5));
        EXPECT_EQ("Motor05", device.getTag().getTagName());
        EXPECT_EQ(150.0, device.getSpeed());
        EXPECT_EQ("PSu=1Cnts,PCu=-2Cnts,PTu=3Cnts", device.positionsText(1, -2, 3, true));
    }
    EXPECT_EQ((std::vector<std::string>{"BLDCMotorOpSeqDev::setupTotalDistanceDiagCounter Lone",
                                        "BLDCMotorOpSeqDev::setupTotalDistanceDiagCounter Lone",
                                        "Unkown ActivationType"}),
              panics.Texts());
    EXPECT_EQ(nullptr, BLDCMotorOpSeqDev::findDevice(5));
    TraceSignalProbe::destroyInstance();
}
}  // namespace
