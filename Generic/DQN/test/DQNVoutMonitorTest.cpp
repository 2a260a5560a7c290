#include "DQNVoutMonitor.h"

#include "ControllerBlock.h"
#include "EventSignal.h"
#include "FPGASimulDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint32_t REGISTER = DQNVoutMonitor::SUPPLY_REGISTER;
constexpr int32_t ERROR_TRIGGER = 1;

// A lost supply is reported once (the error's trigger, then 438); "CLER" (event 83) switches it on again
// and clears the not-ready condition at once (439), but changes nothing while the supply is on; a supply
// that comes back by itself is found by the next poll.
TEST(DQNVoutMonitorTest, ALostSupplyIsReportedOnceAndComesBackByPollOrByClearingErrors)
{
    FPGASimulDriver fpga;
    (void)fpga.DriverInit();
    ControllerBlock core("DQNVoutMonitorCore");
    core.runPhases(6);
    (void)core.takeTriggers();
    DQNVoutMonitor monitor;
    const EventSignal cleared('x', DQNVoutMonitor::EVENT_ERRORS_CLEARED, 0, -1, false);
    using Triggers = std::vector<int32_t>;

    (void)fpga.SetRegister32(REGISTER, 0);
    core.run([&] { monitor.poll(); });
    EXPECT_EQ((Triggers{ERROR_TRIGGER, DQNVoutMonitor::TRIGGER_LOST}), core.takeTriggers());
    core.run([&] { monitor.poll(); });
    EXPECT_EQ(Triggers{}, core.takeTriggers());

    core.run([&] { monitor.onEvent(cleared); });
    EXPECT_EQ(DQNVoutMonitor::SUPPLY_BIT, fpga.GetRegister32(REGISTER) & DQNVoutMonitor::SUPPLY_BIT);
    EXPECT_EQ((Triggers{DQNVoutMonitor::TRIGGER_BACK}), core.takeTriggers());
    core.run([&] { monitor.poll(); });
    EXPECT_EQ(Triggers{}, core.takeTriggers());

    // Supply on: clearing errors leaves the register alone.
    (void)fpga.SetRegister32(REGISTER, 0);
    core.run([&] { monitor.onEvent(cleared); });
    EXPECT_EQ(0u, fpga.GetRegister32(REGISTER));
    EXPECT_EQ(Triggers{}, core.takeTriggers());

    core.run([&] { monitor.poll(); });
    EXPECT_EQ((Triggers{ERROR_TRIGGER, DQNVoutMonitor::TRIGGER_LOST}), core.takeTriggers());
    (void)fpga.SetRegister32(REGISTER, DQNVoutMonitor::SUPPLY_BIT);
    core.run([&] { monitor.poll(); });
    EXPECT_EQ((Triggers{DQNVoutMonitor::TRIGGER_BACK}), core.takeTriggers());
}
}  // namespace
