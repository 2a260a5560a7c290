// The transport's start-up and shut-down: its diagnostics, the persistent enclosure setting, the
// reflection sensor's register and the parameter set given to the motors.
#include "DeviceTransport.h"

#include "BLDCMotorOpSeqDev.h"
#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "ContourBasedPathComputation.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "DiagKinds.h"
#include "DistanceDiagCounter.h"
#include "FPGADriver.h"
#include "RegistryEntries.h"
#include "ReferenceMarkScanData.h"
#include "RobotCoordinateTranslation_Base.h"

namespace
{
std::unique_ptr<DiagBuffer> NewJobLog(const char* name)
{
    return std::make_unique<DiagBuffer>(name, "%s", DIAG_FLASH, 30, 0, 4);
}
}  // namespace

DeviceTransport::~DeviceTransport() = default;

void DeviceTransport::initPhase2(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase2(signal);
    yMoveCounter = std::make_unique<DistanceDiagCounter>("YMOVE", DIAG_NVRAM);
    tanglCounter = std::make_unique<DiagCounter>("TANGL", DIAG_NVRAM, 0, 0, 0, std::string(), std::string(), 1);
    jobLog = NewJobLog("TRANSPJOBS");
    jobLogFine = NewJobLog("TRANSPJOBSFINE");
    for (int32_t axis : {Y_AXIS, THETA_AXIS})
        if (BLDCMotorOpSeqDev* motor = axisDevice(axis))
            motor->setAsyncNotificationReceiver(getHostPid(), static_cast<int32_t>(getHandle()));
}

// The enclosure's default becomes persistent on the first start, so that a later change by command is
// told apart from a registry that never held the entry.
void DeviceTransport::initPhase3(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase3(signal);
    const int installed = RegistryEntries::Robot_EnclosureInstalled.Get().GetInt();
    enclosureInstalled = installed != 0 ? 1 : 0;
    if (RegistryEntries::Robot_EnclosureStateStored.Get().GetInt() == 0)
    {
        CARegUpdateJob update;
        update.Set(RegistryEntries::Robot_EnclosureStateStored, CAVariant(1));
        update.Set(RegistryEntries::Robot_EnclosureInstalled, CAVariant(installed));
    }
    pathComputation.housingInstalled = enclosureInstalled != 0;
}

void DeviceTransport::initPhase4(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase4(signal);
    if (FPGADriver* fpga = FPGADriver::instance())
        fpga->SetRegister32(REFLECTION_SENSOR_REGISTER, 0);
    installReflectionInterrupt();
}

void DeviceTransport::initPhase6(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase6(signal);
    storeDefaultParams(defaultParams);
}

void DeviceTransport::deinitPhase5(DeInitSignal* signal)
{
    OpSeqDeviceGeneric::deinitPhase5(signal);
    removeReflectionInterrupt();
    jobLogFine.reset();
    jobLog.reset();
    tanglCounter.reset();
    yMoveCounter.reset();
}
