/*
 * Pins down how BubbleSensor checks a control record, how the record describes itself, and how the
 * sensor limits its settings. The tests run without hardware: the sensor gets a null pointer and
 * the motor links have no motor, so a complete check always reports INVALID_MOTOR_LINK_REF. That
 * is also why monitoring is expected to stay off throughout. Many expectations compare whole
 * strings, so a change in wording, order or spacing fails them.
 */
#include "BSCP.h"
#include "BubbleSensor.h"
#include "BubbleSensorChannel.h"
#include "MotorLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Gives a link with 4000 counts per turn and a proportional model of 100 ul per turn, as the text
// expected in ControlParamsTexts shows. The speed is written straight into the field after
// rebuild(), since no motor is there to provide it.
std::unique_ptr<MotorLink> linkWithSpeed(double speed)
{
    auto link = std::make_unique<MotorLink>(PumpLimits::forPrecisionType(0), 4000, true, nullptr, nullptr);
    link->rebuild(100, 0, false);
    link->SetSpeed_RPM_Plateau = speed;
    return link;
}
}  // namespace

TEST(BubbleSensorTest, ControlParamsValidationBits)
{
    BubbleSensor sensor(0x40000000, nullptr, 2000.0);
    // At 60 RPM and 100 ul per turn the pump moves 100 ul per second, so a stop distance of 10 ul
    // is passed in 0.1 s. The table expects exactly 10 to be refused and 10.001 to be accepted.
    const std::unique_ptr<MotorLink> link = linkWithSpeed(60);
    struct Case
    {
        const char* name;
        bool withLink;
        bool calibration;
        double distance;
        bool control;
        double volumePerTurn;
        double stopDistance;
        uint32_t status;
        const char* text;
    };
    // The links here have no motor: INVALID_MOTOR_LINK_REF is always set, the other checks go on.
    for (const Case& c : std::vector<Case>{
             {"no link", false, true, 0, true, 0, 0, 0x800, "INVALID_MOTOR_LINK_REF "},
             {"plain", true, false, 0, false, 0, 0, 0x800, "INVALID_MOTOR_LINK_REF "},
             {"no distance", true, true, 0, false, 0, 0, 0x801, "INVALID_MEASUREMENT_DISTANCE INVALID_MOTOR_LINK_REF "},
             {"stop at the delay", true, false, 0, true, 100, 10, 0x804,
              "INVALID_CONTROL_DISTANCE INVALID_MOTOR_LINK_REF "},
             {"stop past the delay", true, false, 0, true, 100, 10.001, 0x800, "INVALID_MOTOR_LINK_REF "},
             {"no rate", true, false, 0, true, 0, 10, 0x802, "INVALID_CONTROL_VOLUME_RATE INVALID_MOTOR_LINK_REF "},
             {"rate of the model", true, true, 500, true, 0, 10, 0x804,
              "INVALID_CONTROL_DISTANCE INVALID_MOTOR_LINK_REF "}})
    {
        SCOPED_TRACE(c.name);
        BSCP record;
        // Without a link 0x800 stands alone, although that case also has a zero distance and a
        // zero rate. In the last case the record gives no rate, yet calibration is on and the
        // result equals that of a rate of 100, the value in the link's model.
        record.motorLink = c.withLink ? link.get() : nullptr;
        record.calibration = c.calibration;
        record.SensorVolumeDistance_ul = c.distance;
        record.control = c.control;
        record.Control_VolumePerTurn_ul = c.volumePerTurn;
        record.EventToStopVolumeDistance_ul = c.stopDistance;
        sensor.checkControlParams(record);
        // Compares the whole mask, so an extra bit fails as much as a missing one.
        EXPECT_EQ(record.status, c.status);
        EXPECT_EQ(record.describeStatus(), std::string("BSCP: Status: ") + c.text);
    }
    const std::unique_ptr<MotorLink> still = linkWithSpeed(0);
    BSCP record;
    record.motorLink = still.get();
    record.control = true;
    record.Control_VolumePerTurn_ul = 100;
    sensor.checkControlParams(record);
    // The sum of 0x800 for the motor reference, 0x004 for the control distance and 0x100, a bit
    // that no case above raises at 60 RPM.
    EXPECT_EQ(record.status, 0x904u);
    // Status 0 reads as Ok, whereas a fresh record reads NOTCHECKED, so a record that was never
    // checked can't pass for a good one.
    record.status = 0;
    EXPECT_EQ(record.describeStatus(), "BSCP: Status: Params Ok");
    EXPECT_EQ(BSCP().describeStatus(), "BSCP: Status: NOTCHECKED ");
}

TEST(BubbleSensorTest, ControlParamsTexts)
{
    const std::unique_ptr<MotorLink> link = linkWithSpeed(60);
    BSCP record;
    record.motorLink = link.get();
    record.calibration = true;
    record.s1IsNeedle = true;
    record.EventMode_S1 = 1;
    record.MaskingVolume_ul_S1 = 2.5;
    record.EventMode_S2 = 0;
    record.SensorVolumeDistance_ul = 1100;
    record.control = true;
    record.transportNeedleToValve = true;
    // Has more digits than the texts show: they print six significant ones, 98.0392.
    record.Control_VolumePerTurn_ul = 98.0392156;
    record.EventToStopVolumeDistance_ul = 20;
    record.simulationMode = true;
    EXPECT_EQ(record.describeParams(),
              "BSCP: Params: MotorLink=PositionCountsPerTurn=4000, CountsFwdOnTransportFromNeedleToValve=1, "
              "SetSpeed_RPM_Plateau=60\n MPSM=Proportional, VolumePerTurn_ul=100\n StopPositionSet=0, StopPosition=0\n"
              " Calib: S1=N, EventMode_S1=E, MaskingVolume_ul_S1=2.5, EventMode_S2=C, MaskingVolume_ul_S2=0, "
              "SensorVolumeDistance_ul=1100\n"
              " Control: Sensor=V, Transport=N->V, Control_VolumePerTurn_ul=98.0392, EventMode=S, MaskingVolume_ul=0, "
              "EventToStopVolumeDistance_ul=20\n SIMULATION-MODE");
    EXPECT_EQ(record.describeShort(), " CAL(S1=N,EM1=E,MV1=2.5,EM2=C,MV2=0,SVD=1100) "
                                      "CTRL(S=V,T=N->V,VPT=98.0392,EM=S,MV=0,ESVD=20) SIMULATION");
    EXPECT_EQ(BSCP().describeShort(), "");

    // While event processing is active, both parts must read "not yet done", whatever the result
    // fields hold.
    record.eventProcessing = 1;
    record.calibrationActivated = true;
    record.controlActivated = true;
    record.State_VolumePassed_nom_ul = 12.345;
    EXPECT_EQ(record.describeResults(),
              "BSCP: Results: Event Processing ACTIVE, State_VolumePassed_nom_ul=12.345\n"
              " Calibration activated:\n State_Meas_MaskingActive_S1=0, State_Meas_EventIdx_Captured_S1=-1, "
              "State_Meas_MaskingActive_S2=0, State_Meas_EventIdx_Captured_S2=-1\n State_Meas_SensorEventsCaptured=0\n"
              " => Status: not yet done\n"
              " Control activated:\n State_Control_MaskingActive=0, State_Control_EventIdx_Captured=-1, "
              "State_Control_VolumeRateValid=0\n  Control_VolumePerTurn_ul=98.0392\n => Status: not yet done");
    // With processing finished, the result flags decide the text: calibration reads OK with its
    // volume per turn or FAILED, and control reads Executed.
    record.eventProcessing = 0;
    record.calibrationResult = true;
    record.State_Meas_VolumePerTurn_ul = 98.0392156;
    record.controlExecuted = true;
    const std::string results = record.describeResults();
    EXPECT_NE(results.find(" => Status: OK, State_Meas_VolumePerTurn_ul=98.0392\n"), std::string::npos);
    // The control part comes last in the text. Nothing here marks the stop as timely, hence NOT IN
    // TIME.
    EXPECT_TRUE(results.ends_with(" => Status: Executed, NOT IN TIME"));
    record.calibrationResult = false;
    EXPECT_NE(record.describeResults().find(" => Status: FAILED\n"), std::string::npos);
    EXPECT_EQ(BSCP().describeResults(), "BSCP: Results: Event Processing finished, State_VolumePassed_nom_ul=0");
    EXPECT_EQ(record.describeAll(), record.describeParams() + "\n" + record.describeStatus() + "\n" + record.describeResults());
}

TEST(BubbleSensorTest, SettingsTakeClampedValuesAndMonitoringNeedsCheckedParams)
{
    BubbleSensor sensor(0x40000000, nullptr, 2000.0);
    // The window is a fifth of the rate: 2000 gives 400. A fifth of 50 would be 10 and of 90000
    // would be 18000, so the next cases meet the limits 20 and 1000.
    EXPECT_EQ(sensor.getSamplesPerWindow(), 400);
    EXPECT_EQ(sensor.needleChannel().getWindowLength(), 400);
    EXPECT_EQ(BubbleSensor(0, nullptr, 50).getSamplesPerWindow(), 20);
    EXPECT_EQ(BubbleSensor(0, nullptr, 90000).getSamplesPerWindow(), 1000);

    EXPECT_TRUE(sensor.setLEDIntensities(1.5, -0.2));
    double needle = 0;
    double valve = 0;
    sensor.getLEDIntensities(needle, valve);
    EXPECT_EQ(needle, 1);
    EXPECT_EQ(valve, 0);

    BubbleChannelParams params;
    params.AWSS = 2000;
    EXPECT_TRUE(sensor.setValveChannelParams(params));
    EXPECT_EQ(sensor.getValveChannelParams().AWSS, 1000);
    // The needle channel keeps its default of 50, which shows that each channel has its own
    // parameters.
    EXPECT_EQ(sensor.getNeedleChannelParams().AWSS, 50);
    EXPECT_TRUE(sensor.setNoiseEstimatorParams(NoiseEstimatorParams{0, 3, 4, 1}));
    // The length 0 is raised to 1 and the coefficient 1 lowered to 0.5, as normalised() does.
    EXPECT_EQ(sensor.getNoiseEstimatorParams().toString(), "WL=1,AWL=3,AWDL=4,IIRC=0.5");

    // The sensor's own record is not checked: monitoring does not start.
    sensor.StartMonitor();
    EXPECT_FALSE(sensor.isMonitoring());
    BSCP invalid;
    invalid.simulationMode = true;
    // The call returns true although the check finds an error. The verdict goes into the caller's
    // record, while the active one takes over the settings but stays NOTCHECKED, so StartMonitor()
    // still refuses.
    EXPECT_TRUE(sensor.SetControlParams(invalid));
    EXPECT_EQ(invalid.status, BSCP::INVALID_MOTOR_LINK_REF);
    EXPECT_EQ(sensor.getActiveParams().status, BSCP::NOTCHECKED);
    EXPECT_TRUE(sensor.getActiveParams().simulationMode);
    sensor.StartMonitor();
    EXPECT_FALSE(sensor.isMonitoring());
    sensor.StopMonitor();
    EXPECT_FALSE(sensor.isMonitoring());
}
