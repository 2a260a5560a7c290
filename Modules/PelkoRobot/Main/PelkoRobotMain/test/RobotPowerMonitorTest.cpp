/*
 * Checks RobotPowerMonitor against a simulated converter: the fixture writes register values, and
 * the monitor's fill and consume carry them to its getters. A second test looks the supplies up in
 * TraceSignalProbe during and after a monitor's life. The converter, the probe and the monitors
 * are used inside core.Run, while the fixture owns the driver and the converter.
 */
#include "AcquisitionChannel.h"
#include "AcquisitionChannelSignal.h"
#include "DiagADC.h"
#include "FPGASimulDriver.h"
#include "HardwareTestSupport.h"
#include "RobotPowerMonitor.h"
#include "TraceSignalProbe.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int32_t STATIC_CORE = 2;
// The passive converter channels are the low halves of the 32-bit registers from here; the unit of
// channels 64 on has 16-bit registers.
constexpr uint32_t PASSIVE_CHANNELS = 0x40080200;
constexpr uint32_t SECOND_UNIT = 0x40000400;

// The module's converter on the simulated FPGA, as the static main builds it.
class RobotPowerMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fpga.DriverInit();
        core.Run([this] {
            adc = std::make_unique<DiagADC>();
            DiagADC::registerUnit(32, SECOND_UNIT, 2, 0, 0);
        });
    }
    void TearDown() override
    {
        // Both go inside core.Run, before the fixture's own members are destroyed, and a later
        // test does not inherit this one's probe.
        core.Run([this] {
            adc.reset();
            TraceSignalProbe::destroyInstance();
        });
    }
    // Channel 35, for example, lies at 0x40080200 + 140 = 0x4008028C. The counts widen to 32 bits,
    // so the upper half is written as zero.
    void SetPassiveChannel(uint32_t channel, uint16_t counts) { fpga.SetRegister32(PASSIVE_CHANNELS + 4 * channel, counts); }
    void SetDelaySensor(uint16_t counts) { fpga.SetRegister(SECOND_UNIT + 2 * (RobotPowerMonitor::DELAY_SENSOR_ADC - 64), counts); }

    FPGASimulDriver fpga;
    TestCore core{"RobotPowerMonitor", STATIC_CORE};
    std::unique_ptr<DiagADC> adc;
};

TEST_F(RobotPowerMonitorTest, TheDelaySensorAndTheSuppliesFollowTheConverterOnTheirChannels)
{
    struct Case
    {
        int32_t channel;
        uint16_t sensor;
        int32_t delay;
        // 0 here means the channel leaves the fast value alone; a reading of 0 on channel 5 gives
        // 1 instead.
        int32_t fast;
    };
    // The fast value is always one more than the reading that was pushed.
    const Case cases[] = {{4, 1234, 1234, 0}, {5, 1234, 0, 1235}, {5, 0, 0, 1}, {4, 65535, 65535, 0}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.channel);
        core.Run([&] {
            // A new monitor for each case, so that no value left by the case before can satisfy an
            // expectation.
            RobotPowerMonitor monitor;
            AcquisitionChannel channel(test.channel);
            AcquisitionChannelSignal signal(&channel, 1);
            SetDelaySensor(test.sensor);
            SetPassiveChannel(35, 22860);
            SetPassiveChannel(36, 14910 / 2);
            SetPassiveChannel(32, 19133);
            monitor.fill(&signal);
            // Changes the register between the two steps: the getters must still show what fill
            // took, and a consume that read the converter again would yield 7 or 8.
            SetDelaySensor(7);
            monitor.consume(&signal);
            EXPECT_EQ(test.delay, monitor.getDelaySensor());
            EXPECT_EQ(test.fast, monitor.getFastDelaySensor());
            EXPECT_DOUBLE_EQ(24.0, monitor.getRobotPower());
            EXPECT_DOUBLE_EQ(12.0, monitor.getBoardPower());
            EXPECT_DOUBLE_EQ(12.0, monitor.getDriverPower());
        });
    }
}

TEST_F(RobotPowerMonitorTest, TheSuppliesAreTracePointsOfTheProbeWhileTheMonitorLives)
{
    core.Run([] {
        TraceSignalProbe::FoundPoint point;
        {
            RobotPowerMonitor monitor;
            for (const char* name : {"Robot-Power", "Board-Power", "Driver-Power"})
                EXPECT_TRUE(TraceSignalProbe::instance()->findTracePoint(name, point)) << name;
            // The loop left point at "Driver-Power", so the board supply is looked up again before
            // its address is compared.
            EXPECT_TRUE(TraceSignalProbe::instance()->findTracePoint("Board-Power", point));
            EXPECT_EQ(&monitor.getBoardPower(), point.address);
        }
        for (const char* name : {"Robot-Power", "Board-Power", "Driver-Power"})
            EXPECT_FALSE(TraceSignalProbe::instance()->findTracePoint(name, point)) << name;
    });
}
}  // namespace
