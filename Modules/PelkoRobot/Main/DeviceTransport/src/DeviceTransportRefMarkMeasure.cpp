// The measuring steps of a mark scan and the reflection sensor's edge interrupt. The steps run on the
// device's host process and create, turn and hand over the track being recorded; the interrupt runs on the
// thread of the interrupt source and only appends edges. Both meet in activeTrack, whose lock makes sure
// that an edge lands in the track being recorded or nowhere, never in one handed over to the scan data.
#include "DeviceTransport.h"

#include "ActionDeviceTransport.h"
#include "BLDCMotorOpSeqDev.h"
#include "DeviceTransportTrace.h"
#include "FPGADriver.h"
#include "InterruptController.h"
#include "ReferenceMarkScanData.h"
#include "ReferenceMarkTrack.h"
#include "Trace.h"

#include <atomic>

namespace
{
constexpr uint32_t SENSOR_ON = 0x01;
constexpr uint32_t SENSOR_REFLECTION_CLEAR = 0x02;
constexpr uint32_t SENSOR_LATCHES = 0x0C;
constexpr uint32_t SENSOR_INTERRUPT = 0x10;

std::atomic<bool> interruptInstalled{false};

int ReflectionInterrupt()
{
    DeviceTransport::instance().onReflectionEdge();
    return 1;
}

int32_t DriveCounts(int32_t axis)
{
    BLDCMotorOpSeqDev* motor = DeviceTransport::axisDevice(axis);
    return motor != nullptr ? motor->getDrive().getDrivePosition() : 0;
}
}  // namespace

void DeviceTransport::installReflectionInterrupt()
{
    if (!InterruptController::isRunning() || interruptInstalled.exchange(true))
        return;
    if (InterruptController::installHandler(REFLECTION_INTERRUPT_UNIT, &ReflectionInterrupt,
                                            REFLECTION_INTERRUPT_SOURCE) == 0)
        interruptInstalled = false;
}

void DeviceTransport::removeReflectionInterrupt()
{
    if (interruptInstalled.exchange(false) && InterruptController::isRunning())
        (void)InterruptController::removeHandler(REFLECTION_INTERRUPT_UNIT, REFLECTION_INTERRUPT_SOURCE);
}

bool DeviceTransport::reflectionStaticState() const
{
    return false;
}

void DeviceTransport::armReflectionSensor(bool armed)
{
    if (FPGADriver* fpga = FPGADriver::instance())
    {
        if (armed)
            fpga->ModifyRegister32(REFLECTION_SENSOR_REGISTER, SENSOR_LATCHES, SENSOR_INTERRUPT | SENSOR_ON);
        else
            fpga->ModifyRegister32(REFLECTION_SENSOR_REGISTER, SENSOR_LATCHES | SENSOR_INTERRUPT, SENSOR_ON);
    }
}

void DeviceTransport::onReflectionEdge()
{
    FPGADriver* fpga = FPGADriver::instance();
    if (fpga == nullptr)
        return;
    const uint32_t sensor = fpga->GetRegister32(REFLECTION_SENSOR_REGISTER);
    const bool recorded = activeTrack.addRawEdge((sensor & SENSOR_REFLECTION_CLEAR) == 0, DriveCounts(THETA_AXIS),
                                                 DriveCounts(Y_AXIS));
    // Re-armed only while a track records, so that an edge after the track's end does not switch the
    // interrupt on again.
    if (recorded)
        armReflectionSensor(true);
}

void DeviceTransport::jobScanRefMarkMeasure(ActionDeviceTransport_ScanRefMark_Measure& action, uint32_t channel)
{
    if (!isFullyInitialized() || operating == 0)
    {
        finishWithEvent(PELKO_ROBOT_NOT_INITIALIZED, PELKO_ROBOT_CMD_FAILED);
        return;
    }
    TRACE_STREAM(deviceTransportTrace, 1,
                 getName() << "::actionScanRefMarkMeasure(): " << transportJobName(action.job));
    ReferenceMarkScanData* scanData = action.RefMarkScanData;
    if (scanData == nullptr)
    {
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    switch (action.job)
    {
    case JOB_HITTEST:
        scanData->hit = reflectionStaticState() ? 0 : 1;
        break;
    case JOB_SCAN_TRACK_BEGIN:
    {
        auto track = std::make_unique<ReferenceMarkTrack>(action.PPYTS_Start, action.PPYTS_End);
        track->setDirection(action.ScanDir);
        track->setStaticReflectionStart(!reflectionStaticState());
        // A track still recording (its end never came) is dropped with its edges.
        (void)activeTrack.activate(std::move(track));
        armReflectionSensor(true);
        break;
    }
    case JOB_SCAN_TRACK_DIR:
        if (ReferenceMarkTrack* track = activeTrack.active())
            track->setDirection(action.ScanDir);
        break;
    case JOB_SCAN_TRACK_END:
        armReflectionSensor(false);
        if (std::unique_ptr<ReferenceMarkTrack> track = activeTrack.release())
        {
            track->setEnd(currentYTZ());
            track->setStaticReflectionEnd(!reflectionStaticState());
            scanData->addTrack(std::move(track));
        }
        break;
    default:
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    finishAction(OpSeqAction::RA_DONE, channel);
}
