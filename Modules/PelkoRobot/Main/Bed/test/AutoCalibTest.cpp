#include "ActionAutoCalib.h"
#include "ActionBedControl.h"
#include "AutoCalibTransportJobs.h"
#include "CalibJob.h"
#include "CommandClient.h"
#include "CalibJobAutoCalibNotification.h"
#include "DeviceAutoCalib.h"
#include "EventSignal.h"
#include "ServiceSlot.h"
#include "StoreCell.h"
#include "TestLockMaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

// The queue of the scheduled calibration on a robot core: execute-domain jobs are queued in order, a
// removed domain's jobs are cleaned out, other jobs are discarded.
namespace
{
// The queue's count and whether the device is idle, read on its host.
std::pair<int32_t, bool> State(StoreCell& cell)
{
    std::pair<int32_t, bool> state;
    cell.InHost([&] {
        state = {DeviceAutoCalib::getInstance()->queueCount(), DeviceAutoCalib::getInstance()->isIdle(0)};
    });
    return state;
}

// The triggers of the calibration queue and the service calibration (556 to 563) that the cell's controller
// has handled, once there are as many as expected.
std::vector<int32_t> CalibTriggers(const StoreCell& cell, size_t expected)
{
    std::vector<int32_t> triggers;
    auto take = [&] {
        triggers = cell.Triggers();
        std::erase_if(triggers, [](int32_t trigger) { return trigger < 556 || trigger > 563; });
        return triggers.size() >= expected;
    };
    EXPECT_TRUE(WaitUntil(take)) << "too few triggers";
    return triggers;
}

void Add(int32_t command, int32_t variant, int32_t KB, int32_t KD)
{
    auto job = std::make_unique<CalibJob>(CalibCmd(command, variant, 0, 2, KB, KD, 0, 0), DrawerContainerRef(KB, KD),
                                          CQL(), ChangeId::fresh());
    DeviceAutoCalib::getInstance()->addCalibJob(new CalibJobAutoCalibNotification(std::move(job)));
}

TEST(AutoCalibTest, ExecuteJobsAreQueuedAndARemovedDomainsJobsCleanedOut)
{
    StoreCell cell({DeviceAutoCalib::getInstance()}, true);
    DeviceAutoCalib& device = *DeviceAutoCalib::getInstance();
    const struct
    {
        int32_t command;
        int32_t variant;
        int32_t KB;
        int32_t KD;
        int32_t count;
        // Jobs pending (556) or none (557).
        int32_t trigger;
    } steps[] = {
        {CalibCmd::EXECUTE_CALIB_DOMAIN, 3, 1, 1, 1, 556},
        {CalibCmd::EXECUTE_CALIB_DOMAIN, 3, 1, 1, 2, 556},
        {CalibCmd::EXECUTE_CALIB_DOMAIN, 3, 2, 1, 3, 556},
        // Neither a request nor a configuration is queued.
        {CalibCmd::REQUEST_CALIB_DOMAIN, 3, 3, 1, 3, 556},
        {CalibCmd::CONFIG_JOB, 1, 3, 1, 3, 556},
        // Removing a domain without jobs changes nothing; removing one takes both of its jobs.
        {CalibCmd::CONFIG_JOB, 2, 3, 2, 3, 556},
        {CalibCmd::CONFIG_JOB, 2, 1, 1, 1, 556},
        {CalibCmd::CONFIG_JOB, 2, 2, 1, 0, 557},
    };
    std::vector<int32_t> triggers;
    for (const auto& step : steps)
    {
        triggers.push_back(step.trigger);
        SCOPED_TRACE(CalibCmd(step.command, step.variant, 0, 2, step.KB, step.KD, 0, 0).toString());
        int32_t count = -1;
        cell.InHost([&] {
            Add(step.command, step.variant, step.KB, step.KD);
            count = device.queueCount();
        });
        EXPECT_EQ(step.count, count);
    }
    // A notification without a job is only deleted.
    cell.InHost([&] { device.addCalibJob(new CalibJobAutoCalibNotification()); });
    EXPECT_EQ(0, State(cell).first);
    EXPECT_EQ(triggers, CalibTriggers(cell, triggers.size()));
}

// The transport's jobs as the scheduled calibration runs them: each recorded; a calibration job of base 9
// comes back aborted (its device has no host), every other job fails (the device finishes an undefined
// job of its own with RE_DEPENDENT_ACTION_FAILED).
class RecordingJobs final : public AutoCalibTransportJobs
{
public:
    OpSeqAction* calibJob(std::unique_ptr<CalibJob> job) override
    {
        record("job " + std::to_string(job->command.KB));
        if (job->command.KB == 9)
            return new ActionBedControl();
        return new ActionAutoCalib(ActionAutoCalib::JOB_UNDEF);
    }
    OpSeqAction* calibCommand(const CalibCmd& command) override
    {
        record("command " + std::to_string(command.command) + " " + std::to_string(command.KB));
        return new ActionAutoCalib(ActionAutoCalib::JOB_UNDEF);
    }
    OpSeqAction* home(SigConsumer*) override
    {
        record("home");
        return new ActionAutoCalib(ActionAutoCalib::JOB_UNDEF);
    }
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return calls;
    }

private:
    void record(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back(call);
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

void Event(StoreCell& cell, int32_t number)
{
    cell.InHost([number] {
        EventSignal signal('I', number, 0, 0, false);
        DeviceAutoCalib::getInstance()->handleEvent(&signal);
    });
}

TEST(AutoCalibTest, QueuedJobsRunWhileCalibrationIsActiveAndOutsideServiceModeAndAnAbortStopsAtOnce)
{
    RecordingJobs jobs;
    ServiceSlot<AutoCalibTransportJobs>::ScopedInstall installed(&jobs);
    StoreCell cell({DeviceAutoCalib::getInstance()}, true);
    Event(cell, DeviceAutoCalib::EVENT_SERVICE_MODE_ON);
    Event(cell, DeviceAutoCalib::EVENT_CALIBRATION_ACTIVE);
    // In service mode, or with calibration inactive, the jobs stay queued.
    for (int32_t KB : {1, 9, 2})
        cell.InHost([KB] { Add(CalibCmd::EXECUTE_CALIB_DOMAIN, 3, KB, 1); });
    Event(cell, DeviceAutoCalib::EVENT_SERVICE_MODE_OFF);
    Event(cell, DeviceAutoCalib::EVENT_CALIBRATION_INACTIVE);
    cell.InHost([] { Add(CalibCmd::EXECUTE_CALIB_DOMAIN, 3, 3, 1); });
    EXPECT_EQ(4, State(cell).first);
    EXPECT_TRUE(jobs.taken().empty());

    // A failed job is skipped, an aborted one ends the execution without the move home; the rest stays.
    Event(cell, DeviceAutoCalib::EVENT_CALIBRATION_ACTIVE);
    EXPECT_TRUE(WaitUntil([&] { return jobs.taken().size() == 2 && State(cell).second; }));
    EXPECT_EQ((std::vector<std::string>{"job 1", "job 9"}), jobs.taken());
    EXPECT_EQ(2, State(cell).first);

    // The next activation takes the rest and ends at home.
    Event(cell, DeviceAutoCalib::EVENT_CALIBRATION_ACTIVE);
    EXPECT_TRUE(WaitUntil([&] { return jobs.taken().size() == 5 && State(cell).second; }));
    EXPECT_EQ((std::vector<std::string>{"job 1", "job 9", "job 2", "job 3", "home"}), jobs.taken());
    EXPECT_EQ(0, State(cell).first);
    // Each queued job reports jobs pending; each execution starts (558) and ends (559), the second one
    // reporting the queue empty (557) when it takes the last job.
    const std::vector<int32_t> triggers{556, 556, 556, 556, 558, 559, 558, 557, 559};
    EXPECT_EQ(triggers, CalibTriggers(cell, triggers.size()));
}

TEST(AutoCalibTest, ServiceCommandsRunOnlyInServiceModeAndTheDrawerMeasurementEndsAtHome)
{
    RecordingJobs jobs;
    ServiceSlot<AutoCalibTransportJobs>::ScopedInstall installed(&jobs);
    StoreCell cell({DeviceAutoCalib::getInstance()});
    CommandClient client(cell.block);
    const int32_t host = DeviceAutoCalib::getInstance()->getHostPid();
    auto answer = [&](int32_t token, const std::vector<int32_t>& arguments) {
        client.Send(CommandWithInts(token, arguments), host);
        return client.reply;
    };
    for (int32_t token : {19402, 19403, 19404})
        EXPECT_EQ(DeviceAutoCalib::RE_NOT_IN_SERVICE_MODE, answer(token, {1})) << token;
    Event(cell, DeviceAutoCalib::EVENT_SERVICE_MODE_ON);
    EXPECT_EQ(DeviceAutoCalib::RE_INVALID_DRAWER, answer(19402, {-1}));
    EXPECT_TRUE(jobs.taken().empty());
    EXPECT_EQ(0, answer(19402, {2}));
    EXPECT_TRUE(WaitUntil([&] { return jobs.taken().size() == 2 && State(cell).second; }));
    EXPECT_EQ(0, answer(19403, {}));
    EXPECT_TRUE(WaitUntil([&] { return jobs.taken().size() == 3 && State(cell).second; }));
    EXPECT_EQ(0, answer(19404, {}));
    EXPECT_TRUE(WaitUntil([&] { return jobs.taken().size() == 4 && State(cell).second; }));
    EXPECT_EQ((std::vector<std::string>{"command 5 2", "home", "command 6 0", "command 7 0"}), jobs.taken());
}

TEST(AutoCalibTest, TwoDrawerMeasurementsInARowGoHomeOnlyAfterTheSecond)
{
    RecordingJobs jobs;
    ServiceSlot<AutoCalibTransportJobs>::ScopedInstall installed(&jobs);
    // The lock holds both measurements back until both are accepted, as the robot's lock does while
    // another job has the robot.
    TestLockMaker locks;
    locks.Close();
    StoreCell cell({DeviceAutoCalib::getInstance()}, true);
    CommandClient client(cell.block);
    const int32_t host = DeviceAutoCalib::getInstance()->getHostPid();
    Event(cell, DeviceAutoCalib::EVENT_SERVICE_MODE_ON);
    for (int32_t drawer : {1, 2})
    {
        client.Send(CommandWithInts(19402, {drawer}), host);
        EXPECT_EQ(0, client.reply) << drawer;
    }
    EXPECT_EQ(2u, locks.Held());
    locks.Open([&](const std::function<void()>& work) { cell.InHost(work); });
    EXPECT_TRUE(WaitUntil([&] { return jobs.taken().size() == 3 && State(cell).second; }));
    EXPECT_EQ((std::vector<std::string>{"command 5 1", "command 5 2", "home"}), jobs.taken());
    const std::vector<int32_t> triggers{562, 562, 563};
    EXPECT_EQ(triggers, CalibTriggers(cell, triggers.size()));
}

TEST(AutoCalibTest, ActionNamesAndParameters)
{
    for (const auto& [job, name] : std::vector<std::pair<int32_t, std::string>>{
             {-1, "JOB_UNDEF"},
             {0, "JOB_EXEC_SCHEDULED_CALIB_JOB"},
             {1, "JOB_EXEC_SERVICE_CALIB_DRAWER"},
             {2, "JOB_EXEC_SERVICE_CALIB_STORE"},
             {3, "JOB_EXEC_SERVICE_CALIB_ZERO"},
             {4, "undefined"}})
        EXPECT_EQ(name, ActionAutoCalib::jobName(job));
    for (const auto& [result, text] : std::vector<std::pair<int32_t, std::string>>{
             {0, "RA_DONE"}, {1, "RE_INTERRUPTED"}, {2, "RE_ABORTED"}, {3, "RE_DEPENDENT_ACTION_FAILED"}, {4, "NO_TEXT_DEFINED"}})
        EXPECT_EQ(text, ActionAutoCalib::resultText(result));
    ActionAutoCalib* action = new ActionAutoCalib(1, 2, 3, 4);
    EXPECT_EQ(1, action->getActionCode());
    EXPECT_EQ(", JobID=" + std::to_string(action->getActionId()) + "para[ 2, 3, 4] ", action->printParams(""));
    action->free();
}
}  // namespace
