/*
 * Drives the valve device from outside: a test sets a simulated control register, sends a job,
 * lets a timer expire and then compares the reply, the register and the trace lines. Most tests
 * use hand-driven timers, so a detection stays open until the test expires its cookie, which is
 * the device number plus one. Returned actions pile up in one list, so a test waits for the next
 * count and not for a particular action. Later tests cover start-up, misuse and the real timer
 * server, where the order of building and tearing down matters.
 */
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "SolenoidValveRegistration.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "ValveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using A = SolenoidValveActionNotAborting;
using V = SolenoidValveNotAborting;
using Lines = std::vector<std::string>;

// The control registers of the valve devices 0 to 3.
constexpr uint32_t CONTROL[] = {0x40020F10, 0x40020F20, 0x40020F30, 0x40020E18};
// Valves per block, in the order of CONTROL; a valve number at or above its entry has no bits in
// that register.
constexpr uint8_t VALVES[] = {2, 2, 6, 3};

bool Contains(const Lines& lines, const std::string& line)
{
    // Whole lines are compared, so a verdict must match including its double spaces.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Gives each test a started cell with fresh registers. The counter must stay in step with the
// actions that have come back, because WaitReturned gets the number to wait for; a test that
// executes a job without Run has to advance it itself.
class SolenoidValveDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { cell.Start(); }

    // Runs the job and waits until it has come back; answers its reply.
    int32_t Run(int32_t device, int32_t job, uint8_t valve)
    {
        cell.Execute(device, job, valve);
        // The increment comes first: the first job waits for one returned action, the second for
        // two.
        const ReturnedValveAction back = cell.WaitReturned(++returned);
        EXPECT_EQ(device, back.device);
        EXPECT_EQ(job, back.job);
        return back.reply;
    }

    ValveCell cell;
    // How many returned actions have been waited for so far.
    size_t returned = 0;
};

TEST_F(SolenoidValveDeviceTest, SwitchingJobsSetTheValvesBitsClearAnErrorAndFinishDone)
{
    struct Case
    {
        int32_t device;
        int32_t job;
        uint8_t valve;
        int64_t before;  // -1: as the case before left it
        uint32_t after;
    };
    // Each valve owns three bits, one octal digit: 1 is closed, 3 open, 7 overdriven, 0 auto.
    // Valve 1 is the second digit, so closing gives 010, opening 030 and overdriving 070. Closing
    // valve 0 of device 1 also drops the error flag but keeps the current flag. Valve 5 does not
    // exist in a block of two, and closing it still answers done with the register unchanged.
    const std::vector<Case> cases = {
        {2, A::JOB_CLOSE, 1, 0, 010},
        {2, A::JOB_OPEN, 1, -1, 030},
        {2, A::JOB_OVERDRIVE, 1, -1, 070},
        {2, A::JOB_AUTO, 1, -1, 0},
        {3, A::JOB_OPEN, 2, V::CURRENT_FLOWING, V::CURRENT_FLOWING | 0300},
        {0, A::JOB_CLEAR_ERROR, 0, V::ERROR | 3, 3},
        {1, A::JOB_CLOSE, 0, V::ERROR | V::CURRENT_FLOWING, V::CURRENT_FLOWING | 1},
        {1, A::JOB_CLOSE, 5, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("device " + std::to_string(c.device) + ", job " + A::jobName(c.job) + ", valve " +
                     std::to_string(c.valve));
        // A case with -1 builds on the register of the case before it, so those rows depend on
        // their order.
        if (c.before >= 0)
            cell.SetReg(CONTROL[c.device], static_cast<uint32_t>(c.before));
        EXPECT_EQ(OpSeqAction::RA_DONE, Run(c.device, c.job, c.valve));
        EXPECT_EQ(c.after, cell.Reg(CONTROL[c.device]));
    }
    // Switching is finished at once; a timer here would mean a detection was started.
    EXPECT_TRUE(cell.timers->Timers().empty());
    // Fetched once and searched three times, because fetching empties the output.
    const Lines lines = cell.ValveLines();
    EXPECT_TRUE(Contains(lines, "SolenoidValveDeviceNotAborting::sigHandler(...): device 2 no. 1 set close")) << lines.size();
    EXPECT_TRUE(Contains(lines, "SolenoidValveNotAborting::setValve(): read oct0 wrote oct10"));
    EXPECT_TRUE(Contains(lines, "SolenoidValveNotAborting::setValve(): read oct10 wrote oct30"));
}

// Each detection starts on a register the case gives; a test that drives the valve is judged on what the
// register holds when its time is over.
TEST_F(SolenoidValveDeviceTest, DetectionOutcomesFollowTheDriversCurrentAndErrorFlags)
{
    struct Case
    {
        const char* name;
        int32_t device;
        int32_t job;
        uint8_t valve;
        uint32_t before;
        bool errorPersists;
        bool drives;
        uint32_t atTimeOut;  // the register when the time is over (a test that drives only)
        int32_t reply;
        uint32_t after;
        std::string verdict;  // a line of the verdict, "" for none
    };
    const std::string prefix = "SolenoidValveDeviceNotAborting::sigHandler(...):";
    // Read the registers as one octal digit per valve. In the first case valve 1 is driven with
    // 070 and left open as 030. With 037 at the time-out both valves of device 1 are active, so
    // the reply is the other valve, and just valve 0 drops from 7 to 3, giving 033. Rows that do
    // not drive are refused at the start and keep their register, apart from the overcurrent row,
    // where the error flag remains. The last row shows that opening a valve outside the block
    // becomes a detection, which finds nothing.
    const std::vector<Case> cases = {
        {"current flows for the driven valve", 0, A::JOB_DETECT_AND_LEAVE_OPEN, 1, 0, false, true,
         V::CURRENT_FLOWING | 070, OpSeqAction::RA_DONE, V::CURRENT_FLOWING | 030, prefix + " device 0 present."},
        {"no current", 1, A::JOB_DETECT_AND_LEAVE_OPEN, 0, 0, false, true, 07, A::RE_NOT_PRESENT, 03,
         prefix + "  device 1 not present."},
        {"an error is cleared at the start", 2, A::JOB_DETECT_AND_LEAVE_OPEN, 2, V::ERROR, false, true, 0700,
         A::RE_NOT_PRESENT, 0300, prefix + "  device 2 not present."},
        {"a closed valve of the block is not active", 2, A::JOB_DETECT_AND_LEAVE_OPEN, 0, 010, false, true, 017,
         A::RE_NOT_PRESENT, 013, ""},
        {"a second valve opened meanwhile", 1, A::JOB_DETECT_AND_LEAVE_OPEN, 0, 0, false, true,
         V::CURRENT_FLOWING | 037, A::RE_OTHER_VALVE_ENABLED, V::CURRENT_FLOWING | 033,
         prefix + "  device 1 other valve enabled."},
        {"an overcurrent that persists", 3, A::JOB_DETECT_AND_LEAVE_OPEN, 0, 0, true, false, 0, A::RE_OVERCURRENT,
         V::ERROR, ""},
        {"another valve of the block is open", 2, A::JOB_DETECT_AND_LEAVE_OPEN, 0, 030, false, false, 0,
         A::RE_OTHER_VALVE_ENABLED, 030, ""},
        {"another valve of the block is overdriven", 2, A::JOB_DETECT_AND_LEAVE_OPEN, 0, 0700, false, false, 0,
         A::RE_OTHER_VALVE_ENABLED, 0700, ""},
        {"current with no valve open", 0, A::JOB_DETECT_AND_LEAVE_OPEN, 0, V::CURRENT_FLOWING, false, false, 0,
         A::RE_CURRENT_STUCK, V::CURRENT_FLOWING, ""},
        {"open for a valve outside the block tests it", 0, A::JOB_OPEN, 5, 0, false, true, 0, A::RE_NOT_PRESENT, 0,
         prefix + " doing test instead."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t control = CONTROL[c.device];
        cell.SetReg(control, c.before);
        // Must be set before the job is sent: the error is cleared at the start of the detection,
        // and whether it returns decides between driving and overcurrent.
        cell.fpga.persistError(c.errorPersists ? control : 0);
        // The timer list grows over the cases, so a new timer is recognised by the count.
        const size_t timersBefore = cell.timers->Timers().size();
        cell.Execute(c.device, c.job, c.valve);
        if (c.drives)
        {
            // Also guards back() below, which needs at least one timer.
            ASSERT_TRUE(cell.WaitTimers(timersBefore + 1));
            const ManualTimers::Timer timer = cell.timers->Timers().back();
            // The cookie is the device number plus one, which leaves 0 free to mean no device. The
            // timer fires once.
            EXPECT_EQ(116u, timer.timeMs);
            EXPECT_EQ(static_cast<uint32_t>(c.device + 1), timer.cookie);
            EXPECT_EQ(1, timer.repetition);
            // The valve overdriven (when the block has it), the error cleared.
            const uint32_t cleared = c.before & ~V::ERROR;
            // The valve's digit is emptied and then set to 7, the other digits stay. For valve 0
            // with 010 before, that gives 017; for valve 5 in a block of two nothing is set.
            EXPECT_EQ(c.valve < VALVES[c.device] ? (cleared & ~(07u << 3 * c.valve)) | 07u << 3 * c.valve : cleared,
                      cell.Reg(control));
            EXPECT_TRUE(cell.requester->Returned().size() == returned) << "the test ended before its time";
            // The register has to change before the timer expires, since the verdict is taken from
            // what it holds at that moment.
            cell.SetReg(control, c.atTimeOut);
            cell.Expire(timer.cookie);
        }
        const ReturnedValveAction back = cell.WaitReturned(++returned);
        EXPECT_EQ(c.reply, back.reply);
        EXPECT_EQ(c.after, cell.Reg(control));
        // A refused detection must come back without having started a timer.
        EXPECT_EQ(timersBefore + (c.drives ? 1 : 0), cell.timers->Timers().size());
        // Fetched even when no verdict is expected, so that lines of this case cannot satisfy the
        // next one.
        const Lines lines = cell.ValveLines();
        if (!c.verdict.empty())
        {
            EXPECT_TRUE(Contains(lines, c.verdict)) << c.verdict;
        }
        cell.fpga.persistError(0);
    }
}

TEST_F(SolenoidValveDeviceTest, ADetectionTracesItsStepsInOrder)
{
    cell.SetReg(CONTROL[0], 0);
    // Throws away the start-up lines, because the comparison below is exact.
    cell.ValveLines();
    cell.Execute(0, A::JOB_DETECT_AND_LEAVE_OPEN, 1);
    ASSERT_TRUE(cell.WaitTimers(1));
    cell.SetReg(CONTROL[0], V::CURRENT_FLOWING | 070);
    cell.Expire(1);
    EXPECT_EQ(OpSeqAction::RA_DONE, cell.WaitReturned(1).reply);
    // The active valves are counted twice, before driving and after the time-out. The count line
    // prints the register in hexadecimal and the set line in octal: 40000038 and oct10000000070
    // are the same value, the current flag plus 070.
    EXPECT_EQ((Lines{
                  "SolenoidValveDeviceNotAborting::sigHandler(...): device 0 no. 1 set detect valve and leave open",
                  "SolenoidValveNotAborting::getNoOfValvesActive(): 0 means 0",
                  "SolenoidValveNotAborting::setValve(): read oct0 wrote oct70",
                  "SolenoidValveNotAborting::getNoOfValvesActive(): 40000038 means 1",
                  "SolenoidValveDeviceNotAborting::sigHandler(...): device 0 present.",
                  "SolenoidValveNotAborting::setValve(): read oct10000000070 wrote oct10000000030",
              }),
              cell.ValveLines());
}

TEST_F(SolenoidValveDeviceTest, TimeOutsOfNoDeviceChangeNothingAndOneBeyondTheDevicesPanics)
{
    PanicRecorder panics;
    cell.SetReg(CONTROL[0], 0);
    cell.Execute(0, A::JOB_DETECT_AND_LEAVE_OPEN, 0);
    ASSERT_TRUE(cell.WaitTimers(1));
    // Cookie 0 names no device and is ignored; 5 would be device 4, one past the last of the four.
    cell.Expire(0);
    cell.Expire(5);
    // Another device's job after them: both time-outs have been handled when it comes back.
    EXPECT_EQ(OpSeqAction::RA_DONE, Run(1, A::JOB_CLOSE, 0));
    // The close on device 1 is the one action back, so the detection on device 0 is still waiting.
    EXPECT_EQ(1u, cell.requester->Returned().size());
    EXPECT_EQ(07u, cell.Reg(CONTROL[0]));
    // One text for two stray time-outs: cookie 0 did not panic.
    EXPECT_EQ(Lines{"SolenoidValveDeviceNotAborting::sigHandler(TimeOverSignal*): device >= devices"}, panics.Texts());

    // Cookie 1 is the time-out device 0 really waits for. No current flows, so the valve is not
    // present, yet it is left open: 07 becomes 03.
    cell.Expire(1);
    EXPECT_EQ(A::RE_NOT_PRESENT, cell.WaitReturned(++returned).reply);
    EXPECT_EQ(03u, cell.Reg(CONTROL[0]));
}

// A job sent while a detection runs on the same valve device waits for it and is not undone by it.
TEST_F(SolenoidValveDeviceTest, AJobBehindADetectionRunsAfterItAndKeepsItsSwitching)
{
    cell.SetReg(CONTROL[2], 0);
    cell.Execute(2, A::JOB_DETECT_AND_LEAVE_OPEN, 1);
    ASSERT_TRUE(cell.WaitTimers(1));
    cell.Execute(2, A::JOB_CLOSE, 1);
    // A round trip through device 0 gives the close on device 2 time to overtake if it could. It
    // also puts one action into the returned list, which is why the two jobs are found at index 1
    // and 2 below.
    cell.Settle(0);
    returned = 1;
    EXPECT_EQ(1u, cell.requester->Returned().size());
    // Cookie 3 belongs to device 2.
    cell.Expire(3);
    ASSERT_TRUE(WaitUntil([&] { return cell.requester->Returned().size() == 3; }));
    const std::vector<ReturnedValveAction> back = cell.requester->Returned();
    EXPECT_EQ(A::JOB_DETECT_AND_LEAVE_OPEN, back[1].job);
    EXPECT_EQ(A::RE_NOT_PRESENT, back[1].reply);
    EXPECT_EQ(A::JOB_CLOSE, back[2].job);
    EXPECT_EQ(OpSeqAction::RA_DONE, back[2].reply);
    // The detection leaves 030 and the close then makes it 010. In the other order the valve would
    // end open.
    EXPECT_EQ(010u, cell.Reg(CONTROL[2]));
}

// A system abort while a detection runs: the device only traces the three abort phases; the test still
// ends with its own result when its time is over and leaves the valve open.
TEST_F(SolenoidValveDeviceTest, ASystemAbortLeavesARunningDetectionAndTheValvesAlone)
{
    cell.SetReg(CONTROL[1], 0);
    cell.Execute(1, A::JOB_DETECT_AND_LEAVE_OPEN, 1);
    ASSERT_TRUE(cell.WaitTimers(1));
    // Drops the lines of the started detection, so that just the abort lines remain to compare.
    cell.ValveLines();
    // The request is made from a process inside the block, not from the test's own thread.
    cell.block.Run([] { AppProcess::requestAbort(1, 0); });
    const Lines abortLines = {"SolenoidValveDeviceNotAborting::abortHandler(AbortBegin*)",
                              "SolenoidValveDeviceNotAborting::abortHandler(AbortEnd*)",
                              "SolenoidValveDeviceNotAborting::abortHandler(AbortDone*)"};
    // The output is only read while the lines come: collecting clears it.
    ASSERT_TRUE(WaitUntil([&] { return Contains(cell.block.Lines(), abortLines.back()); }));
    EXPECT_EQ(abortLines, cell.ValveLines());
    EXPECT_TRUE(cell.requester->Returned().empty());
    EXPECT_EQ(070u, cell.Reg(CONTROL[1]));
    // The timer has to survive the abort, or the detection would never end.
    EXPECT_FALSE(cell.timers->Timers().back().killed);

    // Jobs run as before the abort.
    EXPECT_EQ(OpSeqAction::RA_DONE, Run(0, A::JOB_OPEN, 0));
    cell.SetReg(CONTROL[1], V::CURRENT_FLOWING | 070);
    // Cookie 2 is device 1. The current set above makes the interrupted-looking test end as
    // present, with 070 reduced to 030.
    cell.Expire(2);
    const ReturnedValveAction back = cell.WaitReturned(++returned);
    EXPECT_EQ(A::JOB_DETECT_AND_LEAVE_OPEN, back.job);
    EXPECT_EQ(OpSeqAction::RA_DONE, back.reply);
    EXPECT_EQ(V::CURRENT_FLOWING | 030, cell.Reg(CONTROL[1]));
}

// What the robot module queues for a valve device: each learns the device's process id in INIT phase 1,
// in queue order, and is then deleted.
class RecordedRegistration : public SolenoidValveRegistration
{
public:
    // In the initialiser name means the parameter, which hides the member, so the move takes from
    // the argument.
    RecordedRegistration(std::string name, Lines& log) : name(std::move(name)), log(log) {}
    // The deletion is logged too, so the log shows that it follows the delivery.
    ~RecordedRegistration() override { log.push_back(name + " deleted"); }
    void deliverProcessId(int32_t pid, int32_t argument) override
    {
        log.push_back(name + " " + std::to_string(pid) + " " + std::to_string(argument));
    }

private:
    std::string name;
    // Not owned: the log must outlive the registration.
    Lines& log;
};

TEST(SolenoidValveDeviceLifeTest, RegistrationsLearnTheProcessIdInInitPhaseOneAndTheDeviceTracesItsEnd)
{
    // Declared before the cell so that it is destroyed after it; registrations still queued could
    // otherwise write to a dead log.
    Lines log;
    ValveCell cell;
    // Queued before the start, because the process id is handed out during initialisation.
    cell.block.Run([&] {
        cell.device->initValve(2, new RecordedRegistration("first", log), 7);
        cell.device->initValve(0, new RecordedRegistration("second", log), 8);
        cell.device->initValve(2, new RecordedRegistration("third", log), 9);
    });
    EXPECT_TRUE(log.empty());
    cell.Start();
    const std::string pid = std::to_string(cell.device->getProcessPid());
    EXPECT_EQ("SolenoidValveDeviceNotAborting", OSUtil::GetProcessName(cell.device->getProcessPid()));
    EXPECT_EQ(cell.block.block, OSUtil::GetBlockOfPid(cell.device->getProcessPid()));
    // Device 0 comes first although it was queued second; the two entries of device 2 keep their
    // queue order. Each is deleted before the next is told. The argument delivered is 0 each time,
    // not the 7 to 9 given when queueing.
    EXPECT_EQ((Lines{"second " + pid + " 0", "second deleted", "first " + pid + " 0", "first deleted",
                     "third " + pid + " 0", "third deleted"}),
              log);
    EXPECT_EQ(cell.device.get(), SolenoidValveDeviceNotAborting::getInstance());
    // Without a registration the call is a plain lookup of the block and also works after the
    // start.
    EXPECT_EQ(CONTROL[3], cell.device->initValve(3)->getControlRegister());

    cell.ValveLines();
    // Destroyed from inside the block, so the destructor's trace line lands in the output read
    // below.
    cell.block.Run([&] { cell.device.reset(); });
    EXPECT_EQ(Lines{"SolenoidValveDeviceNotAborting::~SolenoidValveDeviceNotAborting()"}, cell.ValveLines());
    // The destructor has to withdraw the instance, or a later test could not create its own.
    EXPECT_FALSE(SolenoidValveDeviceNotAborting::exists());
}

// Misuse in module code panics with the device's texts; should a panic return, nothing is lost or
// changed and an action that cannot run comes back.
TEST(SolenoidValveDeviceLifeTest, MisusePanicsWithItsText)
{
    // Two devices but one block, on device 0. Device 1 is therefore in range without a block, and
    // 2 is the first number out of range.
    ValveCell cell(2, {{0, 2, 0x40020F10, 50, 825, 65000, 16873}});
    cell.Start();
    PanicRecorder panics;
    struct Case
    {
        const char* name;
        std::function<void()> misuse;
        std::string panic;
    };
    SolenoidValveNotAborting* first = cell.device->initValve(0);
    // A refused registration is deleted at once, never told anything.
    const auto refusedRegistration = [&](uint32_t device) {
        // The log is local, so a registration deleted any later than the call would write to a
        // dead object.
        Lines log;
        cell.device->initValve(device, new RecordedRegistration("lost", log), 0);
        EXPECT_EQ(Lines{"lost deleted"}, log);
    };
    // The refused blocks live on the stack of their case: a device that kept one would hold a
    // dangling pointer. Where a valid entry exists, the case also checks that it was not replaced,
    // be it the instance or the block of device 0.
    const std::vector<Case> cases = {
        {"second instance",
         [&] {
             SolenoidValveDeviceNotAborting second(1);
             EXPECT_EQ(cell.device.get(), SolenoidValveDeviceNotAborting::getInstance());
         },
         "SolenoidValveDeviceNotAborting::SolenoidValveDeviceNotAborting()"},
        {"block for a device out of range",
         [&] {
             SolenoidValveNotAborting block(1, 0x40020F40, 50, 825);
             cell.device->setValve(2, &block);
         },
         "SolenoidValveDeviceNotAborting::setValve(...): device >= devices"},
        {"second block for a device",
         [&] {
             SolenoidValveNotAborting block(1, 0x40020F40, 50, 825);
             cell.device->setValve(0, &block);
             EXPECT_EQ(first, cell.device->initValve(0));
         },
         "SolenoidValveDeviceNotAborting::setValve(...): mDeviceData.at(device).pValve != NULL"},
        {"block of a device out of range", [&] { EXPECT_EQ(nullptr, cell.device->initValve(2)); },
         "SolenoidValveDeviceNotAborting::initValve(...): device >= devices"},
        {"block of a device without one", [&] { EXPECT_EQ(nullptr, cell.device->initValve(1)); },
         "SolenoidValveDeviceNotAborting::initValve(...): mDeviceData.at(device).pValve == NULL"},
        {"registration for a device without a block", [&] { refusedRegistration(1); },
         "SolenoidValveDeviceNotAborting::initValve(...): mDeviceData.at(device).pValve == NULL"},
        {"registration for a device out of range", [&] { refusedRegistration(5); },
         "SolenoidValveDeviceNotAborting::initValve(...): device >= devices"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = panics.Texts().size();
        cell.block.Run(c.misuse);
        const Lines texts = panics.Texts();
        // Exactly one more text, so a misuse neither passes silently nor panics twice.
        ASSERT_EQ(before + 1, texts.size());
        EXPECT_EQ(c.panic, texts.back());
    }

    struct ActionCase
    {
        int32_t device;
        int32_t job;
        std::string panic;
    };
    // Device 1 fails for want of a block. Jobs 6 and -1 lie just outside 0 to 5 and fail on device
    // 0, which has one.
    const std::vector<ActionCase> actions = {
        {1, A::JOB_CLOSE, "SolenoidValveDeviceNotAborting::doAction(...): mDeviceData.at(device).pValve == NULL"},
        {0, 6, "SolenoidValveDeviceNotAborting::doAction(...)"},
        {0, -1, "SolenoidValveDeviceNotAborting::doAction(...)"},
    };
    size_t returned = 0;
    // Valve 0 closed, a value that is not zero, so both a switch and a reset by a refused job
    // would show.
    cell.SetReg(0x40020F10, 01);
    for (const ActionCase& c : actions)
    {
        SCOPED_TRACE("device " + std::to_string(c.device) + ", job " + std::to_string(c.job));
        const size_t before = panics.Texts().size();
        cell.Execute(c.device, c.job, 0);
        // A requester waits for its action, so even a refused one must come back, marked aborted.
        EXPECT_EQ(OpSeqAction::RE_ABORTED, cell.WaitReturned(++returned).reply);
        const Lines texts = panics.Texts();
        ASSERT_EQ(before + 1, texts.size());
        EXPECT_EQ(c.panic, texts.back());
        EXPECT_EQ(01u, cell.Reg(0x40020F10));
    }
}

TEST(SolenoidValveDeviceLifeTest, WithoutAnInstanceGetInstancePanics)
{
    PanicRecorder panics;
    EXPECT_FALSE(SolenoidValveDeviceNotAborting::exists());
    // When the panic returns, the caller gets null and must not use it unchecked.
    EXPECT_EQ(nullptr, SolenoidValveDeviceNotAborting::getInstance());
    EXPECT_EQ(Lines{"SolenoidValveDeviceNotAborting::getInstance()"}, panics.Texts());
}
}  // namespace

namespace
{
// Whether the server's 100 ms service ticks the named process.
bool InHundredMillisecondService(TimerServer& server, const std::string& process)
{
    const std::string state = server.toString();
    // The quotes keep a longer process name that contains this one from matching.
    const size_t client = state.find("'" + process + "' with");
    if (client == std::string::npos)
        return false;
    // The header of the service the client is listed under.
    const std::string service = "--- 100 ms service";
    // Searches backwards from the client for the nearest header and compares just its beginning,
    // so whatever follows in the header does not matter.
    return state.compare(state.rfind("--- ", client), service.size(), service) == 0;
}

// With the program's timers, the 116 ms of a detection are one tick of the 100 ms service the device's
// process joins: one service period of beats ends the test.
TEST(SolenoidValveDeviceTimerTest, TheDetectionTimeIsOneTickOfTheHundredMillisecondService)
{
    // Must run before the cell starts, as the device's process becomes its client, and must
    // outlive the cell, hence the inner scope.
    TimerServer server("TimerServer", 18, 3000);
    server.start();
    {
        ValveCell cell(4, RobotValveBlocks(), true);
        cell.Start();
        cell.SetReg(CONTROL[0], 0);
        cell.Execute(0, A::JOB_DETECT_AND_LEAVE_OPEN, 0);
        // Beats sent before the process has joined the service would not count for it, and the
        // detection would not end.
        EXPECT_TRUE(WaitUntil([&] { return InHundredMillisecondService(server, SolenoidValveDeviceNotAborting::NAME); }));
        EXPECT_EQ(07u, cell.Reg(CONTROL[0]));
        // As many beats as fit into 100 ms: with a period of 10 ms it would be ten.
        for (uint32_t beat = 0; beat < 100 / TimeBaseInterrupt::PERIOD_MS; ++beat)
            OSUtil::SignalFastSem(server.getPid());
        EXPECT_EQ(A::RE_NOT_PRESENT, cell.WaitReturned(1).reply);
        EXPECT_EQ(03u, cell.Reg(CONTROL[0]));
    }
    EXPECT_TRUE(OSUtil::KillProcess(server.getPid(), OSUtil::WAIT_INFINITE));
}
}  // namespace
