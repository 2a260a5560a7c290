#include "ZAxisTestHost.h"

#include "BLDCMotorDrive.h"
#include "OpSeqDeviceParallel.h"
#include "OpSeqDeviceSerial.h"

namespace
{
ZAxisTestHost*& Slot()
{
    static ZAxisTestHost* host = nullptr;
    return host;
}

// Ends the host after the last test, while the OS model still runs.
class HostEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { ZAxisTestHost::destroy(); }
};
const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

ZAxisTestHost& ZAxisTestHost::instance()
{
    if (Slot() == nullptr)
        Slot() = new ZAxisTestHost();
    return *Slot();
}

void ZAxisTestHost::destroy()
{
    delete Slot();
    Slot() = nullptr;
}

ZAxisTestHost::ZAxisTestHost()
    : block("ZAxisTest", [this](InitSignal&) {
          motor = std::make_unique<ZAxisMotor>(0, "ZAXIS", Z_MOTOR_BASE, Z_CONTROLLER_BASE, 0, 20.0);
          DeviceZAxis::instance().setMotor(*motor);
          process = std::make_unique<OpSeqDeviceProcess>("PelkoRobot", true, 25);
          process->addDevice(&DeviceZAxis::instance());
          process->Start();
          locking = std::make_unique<OpSeqDeviceProcess>("RobotLocking", false, 25);
          locking->Start();
      })
{
    block.runPhases(6);
}

ZAxisTestHost::~ZAxisTestHost()
{
    block.run([&] {
        process.reset();
        locking.reset();
        OpSeqDeviceSerial::destroyInstance();
        OpSeqDeviceParallel::destroyInstance();
        motor.reset();
    });
}

void ZAxisTestHost::Place(int32_t position_um, int32_t initState, bool operating, int32_t homeState)
{
    fpga.SetRegister32(Z_MOTOR_BASE + BLDCMotorDrive::OFFSET_ACTUAL_POSITION,
                       static_cast<uint32_t>(motor->positionToCounts(position_um)));
    OnDevice([&](DeviceZAxis& device) {
        device.initState = initState;
        device.inOperatingState = operating;
        device.homeState = homeState;
        device.reportedInitState = initState;
        device.reportedOperatingState = operating;
    });
}
