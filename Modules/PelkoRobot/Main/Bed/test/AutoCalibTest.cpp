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

#include <gtest/gtest.h>

#include <memory>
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
    cell.InHost([&] { state = {DeviceAutoCalib::instance()->queueCount(), DeviceAutoCalib::instance()->isIdle(0)}; });
    return state;
}

void Add(int32_t command, int32_t variant, int32_t KB, int32_t KD)
{
    auto job = std::make_unique<CalibJob>(CalibCmd(command, variant, 0, 2, KB, KD, 0, 0), DrawerContainerRef(KB, KD),
                                          CQL(), ChangeId::fresh());
    DeviceAutoCalib::instance()->addCalibJob(new CalibJobAutoCalibNotification(std::move(job)));
}

TEST(AutoCalibTest, ExecuteJobsAreQueuedAndARemovedDomainsJobsCleanedOut)
{
    StoreCell cell({DeviceAutoCalib::instance()});
    DeviceAutoCalib& device = *DeviceAutoCalib::instance();
    const struct
    {
        int32_t command;
        int32_t variant;
        int32_t KB;
        int32_t KD;
        int32_t count;
    } steps[] = {
        {CalibCmd::EXECUTE_CALIB_DOMAIN, 3, 1, 1, 1},
        {CalibCmd::EXECUTE_CALIB_DOMAIN, 3, 1, 1, 2},
        {CalibCmd::EXECUTE_CALIB_DOMAIN, 3, 2, 1, 3},
        // Neither a request nor a configuration is queued.
        {CalibCmd::REQUEST_CALIB_DOMAIN, 3, 3, 1, 3},
        {CalibCmd::CONFIG_JOB, 1, 3, 1, 3},
        // Removing a domain without jobs changes nothing; removing one takes both of its jobs.
        {CalibCmd::CONFIG_JOB, 2, 3, 2, 3},
        {CalibCmd::CONFIG_JOB, 2, 1, 1, 1},
        {CalibCmd::CONFIG_JOB, 2, 2, 1, 0},
    };
    for (const auto& step : steps)
    {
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
        record("command " + std::to_string(command.command));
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
        DeviceAutoCalib::instance()->handleEvent(&signal);
    });
}

TEST(AutoCalibTest, QueuedJobsRunWhileCalibrationIsActiveAndOutsideServiceModeAndAnAbortStopsAtOnce)
{
    RecordingJobs jobs;
    ServiceSlot<AutoCalibTransportJobs>::ScopedInstall installed(&jobs);
    StoreCell cell({DeviceAutoCalib::instance()});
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
}

TEST(AutoCalibTest, ServiceCommandsRunOnlyInServiceModeAndTheDrawerMeasurementEndsAtHome)
{
    RecordingJobs jobs;
    ServiceSlot<AutoCalibTransportJobs>::ScopedInstall installed(&jobs);
    StoreCell cell({DeviceAutoCalib::instance()});
    CommandClient client(cell.block);
    const int32_t host = DeviceAutoCalib::instance()->getHostPid();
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
    EXPECT_EQ((std::vector<std::string>{"command 5", "home", "command 6", "command 7"}), jobs.taken());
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
