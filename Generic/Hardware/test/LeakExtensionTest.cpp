#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "FPGASimulDriver.h"
#include "LeakExtension.h"
#include "LeakSensorA1.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The board's state lives for the whole program, so one test follows it from before the power is on.
TEST(LeakExtensionTest, TheBoardsSensorsShareOnePowerSwitchAndTheStatusPollWatchesFaultsAlarmsAndPlugs)
{
    PanicRecorder panics;
    FPGASimulDriver fpga;
    (void)fpga.DriverInit();
    std::unique_ptr<CoreConfiguration> configuration;
    ControllerBlock core("LeakExtensionCore", [&](InitSignal&) {
        configuration = std::make_unique<CoreConfiguration>("LeakExtensionCore");
        configuration->SetType(4);
    });
    core.runPhases(6);
    (void)core.takeTriggers();
    const uint32_t status = LeakExtension::STATUS_REGISTER;

    // Unpowered, the poll touches nothing.
    (void)fpga.SetRegister32(status, 0x30C);
    core.run([] { LeakExtension::pollStatus(); });
    EXPECT_EQ(0x30Cu, fpga.GetRegister32(status));
    EXPECT_TRUE(core.takeTriggers().empty());
    (void)fpga.SetRegister32(status, 0);

    std::vector<std::unique_ptr<LeakSensorA1>> sensors;
    core.run([&] {
        EXPECT_EQ(nullptr, LeakExtension::create(4));
        for (uint32_t n = 0; n < LeakExtension::SENSOR_COUNT; ++n)
            sensors.emplace_back(static_cast<LeakSensorA1*>(LeakExtension::create(n)));
    });
    EXPECT_EQ(std::vector<std::string>{"LeakExtension, invalid sensor id!"}, panics.Texts());
    ASSERT_EQ(4u, sensors.size());
    for (uint32_t n = 0; n < 4; ++n)
    {
        ASSERT_NE(nullptr, sensors[n]);
        EXPECT_EQ("Dqn" + std::to_string(n + 1), sensors[n]->getName());
        EXPECT_TRUE(sensors[n]->isStarted());
        EXPECT_TRUE(sensors[n]->isPowered());
        EXPECT_EQ(LeakSensorA1::STATE_OFF, sensors[n]->getState()) << "absent until plugged in";
    }
    EXPECT_EQ(0x3u, fpga.GetRegister32(status) & 0x3);

    // Sensor 2 plugged in warms up; the bit again later changes nothing.
    (void)fpga.OrToRegister32(status, 0x10 << 2);
    core.run([] { LeakExtension::pollStatus(); });
    EXPECT_EQ(LeakSensorA1::STATE_WARMUP, sensors[2]->getState());
    EXPECT_EQ(LeakSensorA1::STATE_OFF, sensors[1]->getState());

    // Nine faulty polls send nothing, the tenth and each further one trigger 444; the alarm bit 442.
    for (int poll = 1; poll <= 11; ++poll)
    {
        (void)fpga.OrToRegister32(status, 0x104);
        core.run([] { LeakExtension::pollStatus(); });
        EXPECT_EQ(0u, fpga.GetRegister32(status) & 0x10C) << "the fault bits are cleared";
        EXPECT_EQ(poll >= 10 ? std::vector<int32_t>{444} : std::vector<int32_t>{}, core.takeTriggers()) << poll;
    }
    (void)fpga.OrToRegister32(status, 0x200);
    core.run([] { LeakExtension::pollStatus(); });
    EXPECT_EQ(std::vector<int32_t>{442}, core.takeTriggers()) << "a clean poll resets the fault count";

    // Switching one sensor off clears the shared bit 1 only.
    core.run([&] { sensors[0]->switchSensor(false); });
    EXPECT_EQ(0x1u, fpga.GetRegister32(status) & 0x3);
    core.run([&] {
        for (auto& sensor : sensors)
            LeakExtension::release(sensor.get());
        sensors.clear();
        configuration.reset();
    });
}
}  // namespace
