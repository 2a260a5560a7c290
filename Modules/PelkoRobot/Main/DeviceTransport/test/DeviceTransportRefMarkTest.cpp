#include "ReferenceMarkScanData.h"
#include "ReferenceMarkScanData_ThetaScan_YTrack.h"
#include "ReferenceMarkTrack.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "TransportDeviceHost.h"
#include "TransportInitState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The transport's reference-mark jobs in process: the simulated FPGA holds the reflection sensor's
// register, and the test plays the sensor, raising its interrupt with the reflection bit set or clear.
namespace
{
namespace F = TransportInitState;

constexpr uint32_t SENSOR = DeviceTransport::REFLECTION_SENSOR_REGISTER;

RobotCoordTrans_ReflectionSensorDetector MarkCenter()
{
    return RobotCoordTrans_ReflectionSensorDetector(PhysPosXYZ(10000.0, 150000.0), RCP::zero());
}

uint32_t SensorRegister()
{
    return TransportDeviceHost::instance().fpga.GetRegister32(SENSOR);
}

// The sensor sees reflection (bit 1 clear) or none (bit 1 set) and reports the edge.
void PlayEdge(bool reflection)
{
    TransportDeviceHost::instance().fpga.ModifyRegister32(SENSOR, reflection ? 0x02 : 0, reflection ? 0 : 0x02);
    InterruptController::requestInterrupt(DeviceTransport::REFLECTION_INTERRUPT_SOURCE, 0);
}

ActionDeviceTransport_ScanRefMark_Measure* Measure(int32_t job, ReferenceMarkScanData& mark, int32_t direction)
{
    return new ActionDeviceTransport_ScanRefMark_Measure(job, mark, PhysPosYTZ(100000.0, 10.0),
                                                         PhysPosYTZ(100000.0, 20.0), direction);
}

// Until the transport is initialised and operating every mark job answers "not initialised" with the
// failed command's event, and neither the sensor nor the scan data is touched.
TEST(DeviceTransportRefMarkTest, EveryMarkJobIsRefusedBeforeTheTransportIsInitialised)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    const struct
    {
        const char* name;
        uint32_t flags;
        uint8_t operating;
    } states[] = {{"nothing initialised", 0, 1}, {"the bed range unknown", F::RANGE_ALL, 1}, {"not operating", F::FULL, 0}};
    for (const auto& state : states)
    {
        for (int32_t job : {JOB_REFMARK_HITTEST, JOB_REFMARK_SCAN, JOB_REFMARK_INDICATEBEAM, JOB_HITTEST,
                            JOB_SCAN_TRACK_BEGIN, JOB_SCAN_TRACK_DIR, JOB_SCAN_TRACK_END})
        {
            SCOPED_TRACE(std::string(state.name) + ", " + transportJobName(job));
            TransportDeviceHost::ResetDevice(state.flags, state.operating);
            host.fpga.SetRegister32(SENSOR, 0);
            ReferenceMarkScanData mark(ReferenceMarkScanData::KIND_PLAIN, MarkCenter(), 0.0);
            ActionDeviceTransport* action = job <= JOB_REFMARK_INDICATEBEAM
                                                ? static_cast<ActionDeviceTransport*>(new ActionDeviceTransport_ScanRefMark(job, mark))
                                                : Measure(job, mark, -1);
            const ReturnedJob returned = client.Run(action);
            EXPECT_EQ(29514, returned.reply);
            EXPECT_EQ(29522, returned.errorEvent);
            EXPECT_EQ(0u, SensorRegister());
            EXPECT_EQ(0, mark.hit);
            EXPECT_TRUE(mark.tracks().empty());
        }
    }
    TransportDeviceHost::ResetDevice();
}

// A mark job whose move to the mark fails (no ramp-move device drives the path here) ends with the
// move's reply before the sensor is switched on: no hit test runs. Scan data of neither scan kind ends
// the scan with 3 at once.
TEST(DeviceTransportRefMarkTest, AFailedMoveToTheMarkEndsTheJobWithItsReplyAndTheSensorNeverOn)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    ReferenceMarkScanData plain(ReferenceMarkScanData::KIND_PLAIN, MarkCenter(), 0.0);
    ReferenceMarkScanData_ThetaScan_YTrack theta(MarkCenter(), 4, 2, 200.0, 2.0, 1000.0);
    const struct
    {
        const char* name;
        int32_t job;
        ReferenceMarkScanData& mark;
        int32_t reply;
    } cases[] = {
        {"hit test", JOB_REFMARK_HITTEST, plain, 2},
        {"beam indication", JOB_REFMARK_INDICATEBEAM, plain, 2},
        {"theta scan", JOB_REFMARK_SCAN, theta, 2},
        {"scan of plain data", JOB_REFMARK_SCAN, plain, 3},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        TransportDeviceHost::ResetDevice(F::FULL, 1);
        host.fpga.SetRegister32(SENSOR, 0);
        each.mark.hit = 0;
        EXPECT_EQ(each.reply, client.Run(new ActionDeviceTransport_ScanRefMark(each.job, each.mark)).reply);
        EXPECT_EQ(0u, SensorRegister() & 0x11);
        EXPECT_EQ(0, each.mark.hit);
    }
    TransportDeviceHost::ResetDevice();
}

// The measuring steps: the hit test sets the hit flag; between a track's begin and end the sensor's
// interrupt is armed and every edge goes into the track with the direction of that moment; the end
// disarms the sensor and hands the track to the scan data; an edge after the end is recorded nowhere
// and does not arm the interrupt again.
TEST(DeviceTransportRefMarkTest, EdgesAreRecordedOnlyBetweenTheTracksBeginAndEnd)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    TransportDeviceHost::ResetDevice(F::FULL, 1);
    host.fpga.SetRegister32(SENSOR, 0x01);
    ReferenceMarkScanData mark(ReferenceMarkScanData::KIND_PLAIN, MarkCenter(), 0.0);

    EXPECT_EQ(0, client.Run(Measure(JOB_HITTEST, mark, 0)).reply);
    EXPECT_EQ(1, mark.hit);
    PlayEdge(true);
    EXPECT_EQ(0x01u, SensorRegister() & 0x11) << "no track: the interrupt stays off";

    EXPECT_EQ(0, client.Run(Measure(JOB_SCAN_TRACK_BEGIN, mark, -1)).reply);
    EXPECT_EQ(0x11u, SensorRegister() & 0x11);
    host.fpga.OrToRegister32(SENSOR, 0x0C);
    PlayEdge(true);
    EXPECT_EQ(0x11u, SensorRegister() & 0x1D) << "re-armed with its latches cleared";
    EXPECT_EQ(0, client.Run(Measure(JOB_SCAN_TRACK_DIR, mark, 1)).reply);
    PlayEdge(false);
    EXPECT_EQ(0, client.Run(Measure(JOB_SCAN_TRACK_END, mark, 0)).reply);
    EXPECT_EQ(0x01u, SensorRegister() & 0x1D) << "disarmed, the sensor still on";
    PlayEdge(true);
    EXPECT_EQ(0x01u, SensorRegister() & 0x11);

    const auto& tracks = mark.tracks();
    ASSERT_EQ(1u, tracks.size());
    const ReferenceMarkTrack& track = *tracks[0];
    EXPECT_EQ(1, track.direction());
    EXPECT_TRUE(track.staticReflectionStart());
    EXPECT_TRUE(track.staticReflectionEnd());
    EXPECT_DOUBLE_EQ(100000.0, track.start().y);
    const std::vector<ReflectionEdgeRaw> edges = track.rawEdges();
    ASSERT_EQ(2u, edges.size());
    EXPECT_EQ(-1, edges[0].direction);
    EXPECT_EQ(1, edges[0].rising);
    EXPECT_EQ(1, edges[1].direction);
    EXPECT_EQ(0, edges[1].rising);

    // An end without a track hands nothing over.
    EXPECT_EQ(0, client.Run(Measure(JOB_SCAN_TRACK_END, mark, 0)).reply);
    EXPECT_EQ(1u, mark.tracks().size());
    TransportDeviceHost::ResetDevice();
}
}  // namespace
