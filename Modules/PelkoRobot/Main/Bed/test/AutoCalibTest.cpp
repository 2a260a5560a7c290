#include "CalibJob.h"
#include "CalibJobAutoCalibNotification.h"
#include "DeviceAutoCalib.h"
#include "StoreCell.h"

#include <gtest/gtest.h>

#include <memory>

// The queue of the scheduled calibration on a robot core: execute-domain jobs are queued in order, a
// removed domain's jobs are cleaned out, other jobs are discarded.
namespace
{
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
    EXPECT_EQ(0, device.queueCount());
}
}  // namespace
