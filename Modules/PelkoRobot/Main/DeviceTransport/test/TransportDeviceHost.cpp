#include "TransportDeviceHost.h"

#include "OpSeqDeviceParallel.h"
#include "OpSeqDeviceSerial.h"

namespace
{
TransportDeviceHost*& Slot()
{
    static TransportDeviceHost* host = nullptr;
    return host;
}

// Ends the host after the last test, while the OS model still runs.
class HostEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { TransportDeviceHost::destroy(); }
};
const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

TransportDeviceHost& TransportDeviceHost::instance()
{
    if (Slot() == nullptr)
        Slot() = new TransportDeviceHost();
    return *Slot();
}

void TransportDeviceHost::destroy()
{
    delete Slot();
    Slot() = nullptr;
}

TransportDeviceHost::TransportDeviceHost()
    : block("TransportTest", [this](InitSignal&) {
          process = std::make_unique<OpSeqDeviceProcess>("PelkoRobot", true, 25);
          process->addDevice(&DeviceTransport::instance());
          process->Start();
          locking = std::make_unique<OpSeqDeviceProcess>("RobotLocking", false, 25);
          locking->Start();
      })
{
    interrupts.init();
    fpga.DriverInit();
    block.runPhases(6);
}

TransportDeviceHost::~TransportDeviceHost()
{
    // As the block's end does: the sensor interrupt leaves the controller that ends with this host.
    OnDevice([](DeviceTransport& device) { device.deinitPhase5(nullptr); });
    block.run([&] {
        process.reset();
        locking.reset();
        OpSeqDeviceSerial::destroyInstance();
        OpSeqDeviceParallel::destroyInstance();
    });
}
