#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "DiagKinds.h"
#include "DiagTestReceiver.h"
#include "HardwareTestSupport.h"
#include "InitSignal.h"
#include "LeakSensorA1.h"
#include "ServiceSlot.h"
#include "TraceProbeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A sensor at slot 1 (no diagnostic buffers) with measurements the test sets and a power switch it
// records, in a module core with an event controller; every call runs in the core.
class LeakSensorA1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core.runPhases(6);
        core.run([&] {
            sensor = std::make_unique<LeakSensorA1>([this] { return temperature; }, [this] { return current; }, true);
            sensor->setIndex(1);
            sensor->setSwitchFunction([this](bool on) { switches.push_back(on); });
            sensor->switchSensor(true);
        });
    }
    void TearDown() override
    {
        core.run([&] {
            sensor.reset();
            configuration.reset();
        });
    }
    // n detections: the first call after a switch-on detects at once, later ones every tenth call.
    void Detections(int n)
    {
        core.run([&] {
            for (int i = 0; i < n; ++i)
                for (uint32_t call = 0; call < 10; ++call)
                    (void)sensor->evaluate();
        });
    }
    // Ends the warm-up at the next detection, as "~LKWU" does, and runs it.
    void EndWarmup()
    {
        core.run([&] {
            for (int i = 0; i < 61 && sensor->getState() == LeakSensorA1::STATE_WARMUP; ++i)
                for (uint32_t call = 0; call < 10; ++call)
                    (void)sensor->evaluate();
        });
    }

    double temperature = 25.0;
    double current = 0.040;
    std::vector<bool> switches;
    std::unique_ptr<CoreConfiguration> configuration;
    ControllerBlock core{"LeakA1Core", [&](InitSignal&) {
                             configuration = std::make_unique<CoreConfiguration>("LeakA1Core");
                             configuration->SetType(4);
                         }};
    std::unique_ptr<LeakSensorA1> sensor;
};

TEST_F(LeakSensorA1Test, TheWarmUpCountsDownOnceATenthCallStartingAtTheFirstCallAfterTheSwitchOn)
{
    EXPECT_EQ(std::vector<bool>{true}, switches);
    EXPECT_EQ(LeakSensorA1::STATE_WARMUP, sensor->getState());
    core.run([&] { (void)sensor->evaluate(); });
    EXPECT_EQ(59u, sensor->getWarmupSeconds());
    core.run([&] {
        for (int call = 0; call < 9; ++call)
            (void)sensor->evaluate();
    });
    EXPECT_EQ(59u, sensor->getWarmupSeconds());
    core.run([&] { (void)sensor->evaluate(); });
    EXPECT_EQ(58u, sensor->getWarmupSeconds());
    EndWarmup();
    EXPECT_EQ(LeakSensorA1::STATE_OK, sensor->getState());
}

TEST_F(LeakSensorA1Test, FiveDetectionsAcrossTheThresholdChangeTheLeakStateWithThreeMilliampsOfHysteresis)
{
    EndWarmup();
    (void)core.takeTriggers();
    // At 25 degrees the threshold is 44.375 mA into a leak and 41.375 mA out of it.
    const struct
    {
        double current;
        int detections;
        int32_t state;
    } steps[] = {
        {0.0444, 4, LeakSensorA1::STATE_OK},   {0.0444, 1, LeakSensorA1::STATE_LEAK},
        {0.0443, 1, LeakSensorA1::STATE_LEAK}, {0.0420, 6, LeakSensorA1::STATE_LEAK},
        {0.0413, 4, LeakSensorA1::STATE_LEAK}, {0.0420, 1, LeakSensorA1::STATE_LEAK},
        {0.0413, 5, LeakSensorA1::STATE_OK},
    };
    for (const auto& step : steps)
    {
        current = step.current;
        Detections(step.detections);
        EXPECT_EQ(step.state, sensor->getState()) << step.current << " x" << step.detections;
    }
    EXPECT_TRUE(core.takeTriggers().empty()) << "a leak is reported by the process, not the sensor";
}

TEST_F(LeakSensorA1Test, AnOpenPtcLatchesAtTheThirdDetectionAndThreeGoodOnesStartANewWarmUp)
{
    EndWarmup();
    (void)core.takeTriggers();
    current = 0.005;
    Detections(2);
    EXPECT_EQ(LeakSensorA1::STATE_OK, sensor->getState());
    Detections(1);
    EXPECT_EQ(LeakSensorA1::STATE_PTC_OPEN, sensor->getState());
    EXPECT_EQ(std::vector<int32_t>{182}, core.takeTriggers());
    current = 0.030;
    Detections(2);
    EXPECT_EQ(LeakSensorA1::STATE_PTC_OPEN, sensor->getState());
    Detections(1);
    EXPECT_EQ(LeakSensorA1::STATE_WARMUP, sensor->getState());
    EXPECT_EQ(60u, sensor->getWarmupSeconds());
}

TEST_F(LeakSensorA1Test, AShortPtcSwitchesTheSensorOffAndStaysReportedUntilTheNextSwitchOn)
{
    EndWarmup();
    current = 0.1;
    Detections(3);
    EXPECT_EQ(LeakSensorA1::STATE_PTC_SHORT, sensor->getState());
    EXPECT_EQ((std::vector<bool>{true, false}), switches);
    bool leak = false;
    core.run([&] { leak = sensor->evaluate(); });
    EXPECT_TRUE(leak);
    EXPECT_EQ(LeakSensorA1::STATE_PTC_SHORT, sensor->getState());
    core.run([&] { sensor->switchSensor(true); });
    EXPECT_EQ(LeakSensorA1::STATE_WARMUP, sensor->getState());
}

TEST_F(LeakSensorA1Test, AnAmbientFaultNeedsTenDetectionsDuringTheWarmUpAndStaysForGood)
{
    (void)core.takeTriggers();
    temperature = -50;
    Detections(9);
    EXPECT_EQ(LeakSensorA1::STATE_WARMUP, sensor->getState());
    Detections(1);
    EXPECT_EQ(LeakSensorA1::STATE_NTC_OPEN, sensor->getState());
    EXPECT_EQ(std::vector<int32_t>{166}, core.takeTriggers());
    temperature = 25;
    Detections(5);
    EXPECT_EQ(LeakSensorA1::STATE_NTC_OPEN, sensor->getState());
}

TEST_F(LeakSensorA1Test, TheSensorAnnouncesItsTwoRawDataSourcesAndSendsAPointOfEachPerEvaluation)
{
    // The pids of the block's raw-data timer and manager, which the stand-in service never sends to.
    constexpr int32_t TIMER = 4711;
    constexpr int32_t MANAGER = 4712;
    RecordingRawData rawData;
    const ServiceSlot<RawDataSignalService>::ScopedInstall install(&rawData);
    std::unique_ptr<LeakSensorA1> plane;
    core.run([&] {
        plane = std::make_unique<LeakSensorA1>([] { return 24.5; }, [] { return 0.04125; }, true);
        plane->configureRawData(301, 300, Rational(1, 1000));
        plane->setSwitchFunction([](bool) {});
        for (int32_t phase : {1, 2})
        {
            auto* init = new InitSignal(core.id(), phase);
            init->setPid("RawDataTimerProcess", TIMER);
            init->setPid("RawDataManagerProcess", MANAGER);
            init->setPid("Parser", -1);
            init->setPid("EventController", -1);
            plane->initHandler(*init);
            init->free();
        }
        plane->switchSensor(true);
        (void)plane->evaluate();
    });
    // The sensor registers with the raw-data timer before it describes its sources to the manager.
    EXPECT_EQ((std::vector<std::pair<int32_t, size_t>>{{TIMER, 0}}), rawData.Registrations());
    EXPECT_EQ((std::vector<int32_t>{MANAGER, MANAGER}), rawData.AnnouncedTo());
    const std::vector<RawDataSignalService::Source> sources = rawData.Announced();
    ASSERT_EQ(2u, sources.size());
    EXPECT_EQ(301, sources[0].number);
    EXPECT_EQ("PTCCurrent_301", sources[0].name);
    EXPECT_EQ("mA", sources[0].unit);
    EXPECT_EQ(Rational(10), sources[0].countsPerUnit);
    EXPECT_EQ(Rational(1, 10), sources[0].interval);
    EXPECT_EQ(Rational(1, 1000), sources[0].timeBase);
    EXPECT_EQ(300, sources[1].number);
    EXPECT_EQ("AmbientTemp_LeakSensor", sources[1].name);
    EXPECT_EQ("degC", sources[1].unit);
    const std::vector<RecordingRawData::Sent> sent = rawData.TakeSent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(TIMER, sent[0].receiver);
    EXPECT_EQ(MANAGER, sent[0].forwardPid);
    EXPECT_EQ((std::vector<RecordingRawData::Point>{{301, 0, 0.04125, Rational(10000), true}}), sent[0].points);
    EXPECT_EQ((std::vector<RecordingRawData::Point>{{300, 0, 24.5, Rational(10), true}}), sent[1].points);
    core.run([&] { plane.reset(); });
}

// The sensor at slot 0 enters the readings of each detection into "LEAS", rounded with halves up, and
// those of every 300th detection into "LEAL"; a sensor at another slot has neither buffer.
TEST_F(LeakSensorA1Test, TheSensorAtSlotZeroEntersEachDetectionIntoLeasAndEveryThreeHundredthIntoLeal)
{
    DiagTestReceiver diag(core.id());
    auto phaseTwo = [&](LeakSensorA1& each) {
        auto* init = new InitSignal(core.id(), 2);
        each.initPhase2(*init);
        init->free();
    };
    core.run([&] { phaseTwo(*sensor); });
    Detections(1);
    EXPECT_EQ(-1, diag.registration("LEAS").kind) << "slot 1";
    EXPECT_EQ(-1, diag.registration("LEAL").kind) << "slot 1";

    double planeTemperature = 0;
    double planeCurrent = 0;
    std::unique_ptr<LeakSensorA1> plane;
    core.run([&] {
        plane = std::make_unique<LeakSensorA1>([&] { return planeTemperature; }, [&] { return planeCurrent; }, true);
        plane->setSwitchFunction([](bool) {});
        phaseTwo(*plane);
        plane->switchSensor(true);
    });
    for (const char* name : {"LEAS", "LEAL"})
    {
        SCOPED_TRACE(name);
        const DiagTestReceiver::BufferRegistration registration = diag.registration(name);
        EXPECT_EQ("%d,%d", registration.format);
        EXPECT_EQ(DIAG_RAM, registration.kind);
        EXPECT_EQ(name == std::string("LEAS") ? 60 : 72, registration.lines);
        EXPECT_EQ(DIAG_TS_NONE, registration.timeMode);
        EXPECT_EQ(15, registration.entrySize);
    }
    // Tenths of a degree and tenths of a milliampere; the first call after the switch-on detects.
    const struct
    {
        double temperature;
        double current;
        const char* entry;
    } readings[] = {{24.56, 0.041256, "246,413"}, {-0.05, 0.00005, "0,1"}, {-0.06, 0.000049, "-1,0"}, {25.0, 0.040, "250,400"}};
    // Ten calls each: one detection each.
    auto detect = [&](int count) {
        core.run([&] {
            for (int i = 0; i < count; ++i)
                for (int call = 0; call < 10; ++call)
                    (void)plane->evaluate();
        });
    };
    std::vector<std::string> expected;
    for (const auto& reading : readings)
    {
        planeTemperature = reading.temperature;
        planeCurrent = reading.current;
        detect(1);
        expected.push_back(reading.entry);
    }
    EXPECT_EQ(expected, diag.entries("LEAS"));
    detect(295);
    EXPECT_TRUE(diag.entries("LEAL").empty()) << "after 299 detections";
    planeTemperature = 23.0;
    detect(1);
    EXPECT_EQ(std::vector<std::string>{"230,400"}, diag.entries("LEAL"));
    EXPECT_EQ("230,400", diag.entries("LEAS").back());
    core.run([&] { plane.reset(); });
}

TEST(LeakSensorA1StaticTest, TheNtcCurveAndTheStatusTexts)
{
    const struct
    {
        double volts;
        double degrees;
    } rows[] = {{5.0, -100.0}, {0.0, 2000.0}, {2048 * 0.001220703125, 28.3}, {3595 * 0.001220703125, -51.5},
                {3596 * 0.001220703125, -100.0}, {-0.01, -100.0}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(row.degrees, LeakSensorA1::voltageToValue(row.volts)) << row.volts;
    for (double volts = 0; volts < 4.4; volts += 0.01)
        EXPECT_GE(LeakSensorA1::voltageToValue(volts), LeakSensorA1::voltageToValue(volts + 0.01)) << volts;
    EXPECT_STREQ("CONDENSATE", LeakSensorA1::stateText(LeakSensorA1::STATE_LEAK, true));
    EXPECT_STREQ("LEAK", LeakSensorA1::stateText(LeakSensorA1::STATE_LEAK, false));
    EXPECT_STREQ("", LeakSensorA1::stateText(6, false));
}
}  // namespace
