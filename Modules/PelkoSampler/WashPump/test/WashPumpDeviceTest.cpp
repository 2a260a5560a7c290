#include "WashPumpCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The device's channel with the pumps' motor jobs held: jobs that come while another holds it, and the
// stop that a run's time makes, against the starts and stops around it.
namespace
{
using Action = ActionPelkoDevicePeristaltic;
using Lines = std::vector<std::string>;

Action* Start(int32_t pump, int32_t onTime, int32_t speed, bool forward = true)
{
    return new Action(Action::START_PUMP_ACTION, pump, onTime, speed, 0, 0, forward);
}

// What comes to the device while pump 1's first start holds the channel, in this order.
enum class Step
{
    // A start of pump 1 for a minute.
    START_AGAIN,
    // A start of pump 2, backwards.
    START_OTHER,
    // A stop of pump 1.
    STOP,
    // The end of the first start's time.
    EXPIRY,
};

TEST(WashPumpDeviceTest, JobsWaitForTheChannelAndTheStopOfARunsTimeStopsOnlyThatRun)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        Lines motorJobs;
        Lines events;
    } cases[] = {
        {"the time ends before the pump is started again",
         {Step::EXPIRY, Step::START_AGAIN},
         {"6:TEST_FWD", "6:TEST_STOP", "6:TEST_FWD", "6:TEST_STOP"},
         {"V33020,1", "V33022,1", "V33020,1", "V33022,1"}},
        {"the pump is started again before its time ends",
         {Step::START_AGAIN, Step::EXPIRY},
         {"6:TEST_FWD", "6:TEST_FWD", "6:TEST_STOP"},
         {"V33020,1", "V33020,1", "V33022,1"}},
        {"the pump is stopped before its time ends",
         {Step::STOP, Step::EXPIRY},
         {"6:TEST_FWD", "6:TEST_STOP", "6:TEST_STOP"},
         {"V33020,1", "V33022,1", "V33022,1"}},
        {"another pump is started before the time ends",
         {Step::START_OTHER, Step::EXPIRY},
         {"6:TEST_FWD", "7:TEST_REV", "6:TEST_STOP", "6:TEST_STOP"},
         {"V33020,1", "V33020,2", "V33022,1", "V33022,1"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        WashPumpCell cell;
        WashPumpRig& rig = *cell.rig;
        rig.Execute(Start(1, 100, 500));
        ASSERT_TRUE(WaitUntil([&] { return rig.motorJobs.Entries().size() == 1 && cell.PumpTimers().size() == 1; }));
        size_t jobs = 1;
        for (Step step : each.steps)
        {
            if (step == Step::EXPIRY)
                cell.Expire(cell.PumpTimers().front());
            else if (step == Step::STOP)
                rig.Execute(Action::makeStop(1));
            else
                rig.Execute(step == Step::START_AGAIN ? Start(1, 60000, 700) : Start(2, 200, 600, false));
            jobs += step == Step::EXPIRY ? 0 : 1;
        }
        // The last job, a stop of pump 1, ends the case: once it is back, everything before it has run.
        rig.Execute(Action::makeStop(1));
        ++jobs;
        for (size_t released = 0; rig.replies.Entries().size() < jobs; ++released)
        {
            ASSERT_TRUE(WaitUntil([&] { return rig.motorJobs.Entries().size() > released; })) << released;
            rig.Release();
            ASSERT_TRUE(WaitUntil([&] {
                return rig.motorJobs.Entries().size() > released + 1 || rig.replies.Entries().size() == jobs;
            }));
        }
        EXPECT_EQ(Lines(jobs, "0"), rig.replies.Entries());
        EXPECT_EQ(each.motorJobs, rig.motorJobs.Entries());
        EXPECT_EQ(each.events, cell.events.Take(each.events.size()));
    }
}

TEST(WashPumpDeviceTest, AStartReplacesTheRunningTimerAndAStopKillsIt)
{
    WashPumpCell cell;
    WashPumpRig& rig = *cell.rig;
    rig.Execute(Start(1, 100, 500));
    rig.Execute(Start(1, 250, 500));
    rig.Execute(Action::makeStop(1));
    for (size_t released = 0; released < 3; ++released)
    {
        ASSERT_TRUE(WaitUntil([&] { return rig.motorJobs.Entries().size() > released; })) << released;
        rig.Release();
    }
    ASSERT_TRUE(WaitUntil([&] { return rig.replies.Entries().size() == 3; }));
    const std::vector<ManualTimers::Timer> timers = cell.PumpTimers();
    ASSERT_EQ(2u, timers.size());
    // On-time and margin, the pump as cookie, once.
    EXPECT_EQ((std::vector<uint32_t>{102, 1, 1}), (std::vector<uint32_t>{timers[0].timeMs, timers[0].cookie,
                                                                       static_cast<uint32_t>(timers[0].repetition)}));
    EXPECT_EQ(252u, timers[1].timeMs);
    EXPECT_TRUE(timers[0].killed);
    EXPECT_TRUE(timers[1].killed);
}
}  // namespace
