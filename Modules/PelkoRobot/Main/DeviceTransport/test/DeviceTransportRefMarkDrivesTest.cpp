#include "BLDCCombinedRampMoveAction.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorDrive.h"
#include "BLDCMotorOpSeqDev.h"
#include "ReferenceMarkScanData.h"
#include "ReferenceMarkScanData_ThetaScan_YTrack.h"
#include "ReferenceMarkScanData_ThetaY2DScan.h"
#include "ReferenceMarkTrack.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "TransportDeviceHost.h"
#include "TransportDrivesHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// The transport's reference-mark jobs past their move to the mark, on the robot's motors and combined
// ramp over the simulated motion hardware. The test plays the reflection sensor: it watches the axes
// after every control cycle and, when the detector enters or leaves the reflecting band it chose, flips
// the sensor's reflection bit and raises the sensor's interrupt.
namespace
{
using S = PelkoSimulFPGA;
constexpr uint32_t SENSOR = DeviceTransport::REFLECTION_SENSOR_REGISTER;
constexpr uint32_t SENSOR_ON = 0x01;
constexpr uint32_t NO_REFLECTION = 0x02;
constexpr uint32_t SENSOR_LATCHES = 0x0C;
constexpr uint32_t SENSOR_INTERRUPT = 0x10;
// The waits of the hit test, in control cycles of the test's clock.
constexpr int64_t SETTLE_AND_BEAM_CYCLES = (100 + 5000) / 20;

int32_t Register(FPGASimulDriver& fpga, uint32_t address) { return static_cast<int32_t>(fpga.GetRegister32(address)); }

// What the test's sensor saw and did, cycle by cycle. Written on the stepper thread, read by the test.
class SensorResponder
{
public:
    struct Switch
    {
        int64_t cycle;
        bool on;
        int32_t yCounts;
        int32_t thetaCounts;
    };

    // Reflection while theta lies inside [lower, upper] counts; none when lower > upper.
    void SetBand(int32_t lower, int32_t upper)
    {
        std::lock_guard<std::mutex> guard(mutex);
        bandLower = lower;
        bandUpper = upper;
    }
    void Observe(FPGASimulDriver& fpga, int64_t cycle)
    {
        const int32_t theta = Register(fpga, S::THETA_MOTOR_BLOCK + S::ACTUAL);
        const int32_t y = Register(fpga, S::Y_MOTOR_BLOCK + S::ACTUAL);
        const uint32_t sensor = fpga.GetRegister32(SENSOR);
        std::lock_guard<std::mutex> guard(mutex);
        const bool on = (sensor & SENSOR_ON) != 0;
        if (on != sensorOn)
            switches.push_back({cycle, on, y, theta});
        sensorOn = on;
        // The speed limits of the moves while the sensor is on, of single-axis moves and of moves on the
        // combined ramp apart, while the axis moves.
        for (const auto& [block, last, speeds, rampSpeeds] :
             {std::tuple{S::THETA_MOTOR_BLOCK, &lastTheta, &thetaSpeeds, &rampThetaSpeeds},
              std::tuple{S::Y_MOTOR_BLOCK, &lastY, &ySpeeds, &rampYSpeeds}})
        {
            const int32_t actual = Register(fpga, block + S::ACTUAL);
            if (actual != *last && on)
            {
                const bool ramp = (fpga.GetRegister32(block + S::MODE) & 0x7FFF) == S::MODE_COMBINED_RAMP;
                (ramp ? rampSpeeds : speeds)->insert(Register(fpga, block + S::SPEED));
            }
            *last = actual;
        }
        const bool reflects = theta >= bandLower && theta <= bandUpper;
        if (reflects != reflecting)
        {
            // The sensor latches the edge; an armed sensor's handler takes it (and clears the latches)
            // before the time goes on.
            reflecting = reflects;
            const bool armed = (sensor & SENSOR_INTERRUPT) != 0;
            fpga.ModifyRegister32(SENSOR, reflects ? NO_REFLECTION : 0, (reflects ? 0 : NO_REFLECTION) | SENSOR_LATCHES);
            InterruptController::requestInterrupt(DeviceTransport::REFLECTION_INTERRUPT_SOURCE, 0);
            ++edgesPlayed;
            if (armed)
            {
                ++edgesArmed;
                EXPECT_TRUE(WaitUntil([&] { return (fpga.GetRegister32(SENSOR) & SENSOR_LATCHES) == 0; }))
                    << "the sensor's handler did not take the edge";
            }
        }
    }
    std::vector<Switch> Switches()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return switches;
    }
    std::set<int32_t> ThetaSpeeds()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return thetaSpeeds;
    }
    std::set<int32_t> YSpeeds()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return ySpeeds;
    }
    std::set<int32_t> RampThetaSpeeds()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return rampThetaSpeeds;
    }
    std::set<int32_t> RampYSpeeds()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return rampYSpeeds;
    }
    int EdgesPlayed()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return edgesPlayed;
    }
    // The edges played while the sensor's interrupt was armed.
    int EdgesArmed()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return edgesArmed;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> guard(mutex);
        switches.clear();
        thetaSpeeds.clear();
        ySpeeds.clear();
        rampThetaSpeeds.clear();
        rampYSpeeds.clear();
        edgesPlayed = 0;
        edgesArmed = 0;
    }

private:
    std::mutex mutex;
    int32_t bandLower = 1;
    int32_t bandUpper = 0;
    bool reflecting = false;
    bool sensorOn = false;
    int32_t lastTheta = 0;
    int32_t lastY = 0;
    std::vector<Switch> switches;
    std::set<int32_t> thetaSpeeds;
    std::set<int32_t> ySpeeds;
    std::set<int32_t> rampThetaSpeeds;
    std::set<int32_t> rampYSpeeds;
    int edgesPlayed = 0;
    int edgesArmed = 0;
};

class DeviceTransportRefMarkDrivesTest : public ::testing::Test
{
protected:
    DeviceTransportRefMarkDrivesTest()
        : host([this](FPGASimulDriver& fpga, int64_t cycle) { responder.Observe(fpga, cycle); })
    {
        responder.Forget();
    }

    // Runs the job; once it is back, the responder has seen the registers as the job left them.
    ReturnedJob Run(OpSeqAction* action)
    {
        const ReturnedJob returned = host.client->Run(action);
        const int64_t cycle = host.Cycles();
        EXPECT_TRUE(WaitUntil([&] { return host.Cycles() > cycle + 1; }));
        return returned;
    }
    static PhysPosYTZ Position()
    {
        PhysPosYTZ position;
        TransportDeviceHost::OnDevice([&](DeviceTransport& device) { position = device.currentYTZ(); });
        return position;
    }
    // The mark of the tests, where the detector reaches it inside the housing.
    static RobotCoordTrans_ReflectionSensorDetector Mark()
    {
        return RobotCoordTrans_ReflectionSensorDetector(PhysPosXYZ(10000.0, 150000.0), RCP::zero());
    }
    // Reflection while the detector's theta lies within 0.3 deg of the mark's.
    void ReflectAroundTheMark()
    {
        const double center = Mark().ytz().theta;
        const int32_t a = host.theta->positionToCounts(center - 0.3);
        const int32_t b = host.theta->positionToCounts(center + 0.3);
        responder.SetBand(std::min(a, b), std::max(a, b));
    }

    SensorResponder responder;
    TransportDrivesHost host;
};

// The hit test puts the detector on the mark, the beam indication the beam; only then the sensor goes
// on, and it stays on, the arm at rest, for the settling and the beam's five seconds, and goes off
// before the job ends.
TEST_F(DeviceTransportRefMarkDrivesTest, TheHitTestAndTheBeamIndicationSwitchTheSensorOnAtTheMarkForTheBeam)
{
    const RobotCoordTrans_ReflectionSensorDetector mark = Mark();
    const RobotCoordTrans_ReflectionSensorBeam beam(mark.xyz(), mark.rcp());
    const struct
    {
        const char* name;
        int32_t job;
        PhysPosYTZ destination;
    } cases[] = {{"hit test", JOB_REFMARK_HITTEST, mark.ytz()}, {"beam indication", JOB_REFMARK_INDICATEBEAM, beam.ytz()}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        responder.Forget();
        ReferenceMarkScanData data(ReferenceMarkScanData::KIND_PLAIN, mark, 0.0);
        EXPECT_EQ(0, Run(new ActionDeviceTransport_ScanRefMark(each.job, data)).reply);
        EXPECT_EQ(1, data.hit);
        const PhysPosYTZ at = Position();
        EXPECT_NEAR(each.destination.y, at.y, 100.0);
        EXPECT_NEAR(each.destination.theta, at.theta, 0.1);
        const std::vector<SensorResponder::Switch> switches = responder.Switches();
        ASSERT_EQ(2u, switches.size());
        EXPECT_TRUE(switches[0].on);
        EXPECT_FALSE(switches[1].on);
        EXPECT_GE(switches[1].cycle - switches[0].cycle, SETTLE_AND_BEAM_CYCLES);
        EXPECT_LE(switches[1].cycle - switches[0].cycle, SETTLE_AND_BEAM_CYCLES + 25);
        EXPECT_EQ(switches[0].yCounts, switches[1].yCounts) << "the arm rests while the sensor is on";
        EXPECT_EQ(switches[0].thetaCounts, switches[1].thetaCounts);
        EXPECT_NEAR(host.y->positionToCounts(at.y), switches[0].yCounts, 2) << "the sensor went on at the destination";
        EXPECT_TRUE(data.tracks().empty());
    }
}

// A mark the detector cannot reach: the move is refused, the job ends with its reply, nothing moves and
// the sensor never goes on.
TEST_F(DeviceTransportRefMarkDrivesTest, AMoveToAnUnreachableMarkFailsAndTheSensorNeverGoesOn)
{
    const PhysPosYTZ before = Position();
    ReferenceMarkScanData_ThetaScan_YTrack theta(
        RobotCoordTrans_ReflectionSensorDetector(PhysPosXYZ(0.0, 900000.0), RCP::zero()), 4, 2, 200.0, 2.0, 1000.0);
    ReferenceMarkScanData plain(ReferenceMarkScanData::KIND_PLAIN,
                                RobotCoordTrans_ReflectionSensorDetector(PhysPosXYZ(0.0, 900000.0), RCP::zero()), 0.0);
    for (auto [job, data] : {std::pair<int32_t, ReferenceMarkScanData*>{JOB_REFMARK_HITTEST, &plain},
                             {JOB_REFMARK_INDICATEBEAM, &plain},
                             {JOB_REFMARK_SCAN, &theta}})
    {
        SCOPED_TRACE(transportJobName(job));
        data->hit = 0;
        EXPECT_EQ(PELKO_ROBOT_INVALID_TOOL_POS, Run(new ActionDeviceTransport_ScanRefMark(job, *data)).reply);
        EXPECT_EQ(0, data->hit);
    }
    EXPECT_TRUE(responder.Switches().empty());
    EXPECT_NEAR(before.y, Position().y, 1.0);
}

// A theta scan drives every track it asks for: Y to the track and theta to its start at 12 mm/s and
// 12 deg/s, then the sweep out and back at 8 deg/s. Each track records the edges of its two sweeps, each
// with the sweep's direction, and none of the moves between the tracks.
TEST_F(DeviceTransportRefMarkDrivesTest, AThetaScanSweepsEachTrackAndRecordsOnlyTheEdgesOfItsSweeps)
{
    const RobotCoordTrans_ReflectionSensorDetector mark = Mark();
    // Seeded with four tracks, then four more to drive.
    ReferenceMarkScanData_ThetaScan_YTrack scan(mark, 4, 20, 300.0, 2.0, 1000.0);
    scan.raiseSearchMax(8);
    ReflectAroundTheMark();
    EXPECT_EQ(0, Run(new ActionDeviceTransport_ScanRefMark(JOB_REFMARK_SCAN, scan)).reply);

    const auto& tracks = scan.tracks();
    ASSERT_EQ(8u, tracks.size());
    for (size_t index = 4; index < tracks.size(); ++index)
    {
        SCOPED_TRACE(index);
        const std::vector<ReflectionEdgeRaw> edges = tracks[index]->rawEdges();
        ASSERT_EQ(4u, edges.size());
        const int32_t directions[] = {-1, -1, 1, 1};
        for (size_t edge = 0; edge < edges.size(); ++edge)
        {
            EXPECT_EQ(directions[edge], edges[edge].direction) << edge;
            EXPECT_EQ(edge % 2 == 0 ? 1 : 0, edges[edge].rising) << edge;
        }
        EXPECT_NEAR(tracks[index]->start().y, tracks[index]->end().y, 100.0);
    }
    const std::vector<SensorResponder::Switch> switches = responder.Switches();
    ASSERT_EQ(2u, switches.size());
    EXPECT_FALSE(switches[1].on);
    // The path move to the mark and the approach of the first track cross the band outside the tracks.
    EXPECT_EQ(16, responder.EdgesArmed());
    EXPECT_GT(responder.EdgesPlayed(), 16);

    // Each drive's speed limit in its register, of the speed in whole counts per ms.
    const auto limit = [](const BLDCMotorOpSeqDev& motor, double speed) {
        return speedToRegister(static_cast<int32_t>(motor.speedToCounts(speed)));
    };
    EXPECT_EQ((std::set<int32_t>{limit(*host.theta, 8.0), limit(*host.theta, 12.0)}), responder.ThetaSpeeds());
    EXPECT_EQ(std::set<int32_t>{limit(*host.y, 12000.0)}, responder.YSpeeds());
}

// A track that fails (its Y move runs into the end of the axis's travel) ends the scan with the track's
// reply: the tracks recorded before it stay with the scan data, the sensor goes off and its interrupt
// is disarmed.
TEST_F(DeviceTransportRefMarkDrivesTest, AFailedTrackEndsTheThetaScanWithItsReplyAndTheSensorOff)
{
    // One pair of tracks seeded at the mark, then tracks 45 mm apart upwards until Y's travel ends.
    ReferenceMarkScanData_ThetaScan_YTrack scan(Mark(), 2, 40, 45000.0, 2.0, 1000.0);
    scan.raiseSearchMax(40);
    ReflectAroundTheMark();
    const ReturnedJob returned = Run(new ActionDeviceTransport_ScanRefMark(JOB_REFMARK_SCAN, scan));
    EXPECT_EQ(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, returned.reply);
    const auto& tracks = scan.tracks();
    ASSERT_GT(tracks.size(), 2u);
    for (size_t index = 2; index < tracks.size(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(4u, tracks[index]->rawEdges().size());
    }
    EXPECT_EQ(static_cast<int>(4 * (tracks.size() - 2)), responder.EdgesArmed());
    const std::vector<SensorResponder::Switch> switches = responder.Switches();
    ASSERT_EQ(2u, switches.size());
    EXPECT_FALSE(switches[1].on);
    EXPECT_EQ(0u, host.fpga.GetRegister32(SENSOR) & (SENSOR_ON | SENSOR_INTERRUPT));
}

// The two-dimensional scan starts every track 50 um and 0.05 deg beyond the point its pattern gives (at
// first the arm's position on the mark) and drives it on the combined ramp at the share of the motors'
// configured speeds that the pattern's speed mode gives: 0.15 for the robust scan's polygon, 0.1 for the
// update pattern. Each track records the edges of its own move only, each with the track's direction.
TEST_F(DeviceTransportRefMarkDrivesTest, TheTwoDimensionalScanShiftsEachTracksStartAndDrivesItAtItsPatternsSpeed)
{
    const RobotCoordTrans_ReflectionSensorDetector mark = Mark();
    const struct
    {
        const char* name;
        uint32_t scanMode;
        double factor;
    } cases[] = {{"robust scan", 0, 0.15}, {"update scan", 1, 0.1}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        responder.Forget();
        ReferenceMarkScanData_ThetaY2DScan scan(mark, 4000.0, each.scanMode, 15, 3.5, 8, 1000.0, 3.0, 3.0);
        const size_t seeded = scan.tracks().size();
        ReflectAroundTheMark();
        EXPECT_EQ(0, Run(new ActionDeviceTransport_ScanRefMark(JOB_REFMARK_SCAN, scan)).reply);

        const auto& tracks = scan.tracks();
        ASSERT_GT(tracks.size(), seeded + 2);
        const ReferenceMarkTrack& first = *tracks[seeded];
        EXPECT_NEAR(mark.ytz().y + 50.0, first.start().y, 2.0);
        EXPECT_NEAR(mark.ytz().theta + 0.05, first.start().theta, 0.002);
        size_t edges = 0;
        for (size_t index = seeded; index < tracks.size(); ++index)
        {
            SCOPED_TRACE(index);
            for (const ReflectionEdgeRaw& edge : tracks[index]->rawEdges())
                EXPECT_EQ(tracks[index]->direction(), edge.direction);
            edges += tracks[index]->rawEdges().size();
        }
        EXPECT_GT(edges, 0u);
        EXPECT_EQ(static_cast<int>(edges), responder.EdgesArmed());
        EXPECT_GT(responder.EdgesPlayed(), responder.EdgesArmed()) << "the moves between the tracks crossed the band";
        const std::vector<SensorResponder::Switch> switches = responder.Switches();
        ASSERT_EQ(2u, switches.size());
        EXPECT_FALSE(switches[1].on);

        // The combined-ramp device runs each axis at its share of the move's speed with its reserve; an
        // axis with (almost) no travel in a move gets none.
        const auto rampSpeed = [&](const BLDCMotorOpSeqDev& motor) {
            const double counts = std::floor(motor.speedToCounts(motor.getSpeed() * each.factor) + 0.5);
            return speedToRegister(counts * CombinedRampMotorJob().CtrlrSpeedReserveFactor);
        };
        for (auto [axis, seen] : {std::pair<const BLDCMotorOpSeqDev*, std::set<int32_t>>{host.y.get(), responder.RampYSpeeds()},
                                  {host.theta.get(), responder.RampThetaSpeeds()}})
        {
            seen.erase(0);
            EXPECT_EQ(std::set<int32_t>{rampSpeed(*axis)}, seen) << axis->getName();
        }
    }
}
}  // namespace

// The single-axis moves of the scans: the position converted without an offset also for a relative move,
// the Y speed given in mm/s, a current below 1 left to the drive and no transient monitoring.
TEST_F(DeviceTransportRefMarkDrivesTest, TheScansAxisMovesConvertThePositionAsItIs)
{
    const struct
    {
        bool yAxis;
        double position;
        double speed;
        int32_t current;
        bool absolute;
        int32_t expectedCurrent;
    } cases[] = {
        {true, 150000.0, 12.0, -1, true, -1},
        {true, -2000.0, 3.5, 0, false, -1},
        {true, 80000.0, 12.0, 400, true, 400},
        {false, 95.0, 12.0, -1, true, -1},
        {false, -10.0, 8.0, 1, false, 1},
    };
    const std::string unmonitored = BLDCMotorAction::unsetTransientMonitorConfig().text();
    for (const auto& each : cases)
    {
        SCOPED_TRACE(std::string(each.yAxis ? "y " : "theta ") + std::to_string(each.position));
        BLDCMotorOpSeqDev& motor = each.yAxis ? static_cast<BLDCMotorOpSeqDev&>(*host.y) : *host.theta;
        BLDCMotorAction* move = nullptr;
        TransportDeviceHost::OnDevice([&](DeviceTransport& device) {
            move = each.yAxis ? device.moveYAxis(each.position, each.speed, each.current, each.absolute)
                              : device.moveThetaAxis(each.position, each.speed, each.current, each.absolute);
        });
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->motorId, each.yAxis ? 1 : 2);
        EXPECT_EQ(move->job, each.absolute ? BLDCMotorAction::MOVE_ABSOLUTE : BLDCMotorAction::MOVE_RELATIVE);
        EXPECT_EQ(move->position, motor.positionToCounts(each.position));
        EXPECT_EQ(move->speed, static_cast<int32_t>(motor.speedToCounts(each.yAxis ? each.speed * 1000.0 : each.speed)));
        EXPECT_EQ(move->current, each.expectedCurrent);
        EXPECT_EQ(move->set3, -1);
        EXPECT_EQ(move->requestedConfig.text(), unmonitored);
        move->free();
    }
}
