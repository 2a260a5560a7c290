// The hardware layer of the static core and of its misc main: the simulated FPGA, the interrupt
// controller, the bus power bit and the misc main's interrupts.
#include "FPGADriver.h"
#include "FPGASimulDriver.h"
#include "InterruptController.h"
#include "ServiceSlot.h"
#include "StaticHardwareMaker.h"
#include "StaticMiscHardware.h"
#include "StatusInputHook.h"

#include <memory>

namespace
{
// The bus power bit of the status register. The register lies in the 32-bit area, so the bit is set
// and cleared with 32-bit masks that keep every other bit.
constexpr uint32_t BUS_POWER_REGISTER = 0x40020038;
constexpr uint32_t BUS_POWER_BIT = 0x0004;
constexpr int32_t MISC_MAIN_UNIT = 0;
constexpr uint32_t MISC_MAIN_SOURCE = 0;

class SimulatedFpga final : public StaticHardwarePart
{
public:
    int32_t start() override { return fpga.DriverInit(); }

private:
    FPGASimulDriver fpga;
};

class Interrupts final : public StaticHardwarePart
{
public:
    int32_t start() override
    {
        controller.init();
        return 1;
    }

private:
    InterruptController controller;
};

// The misc main's interrupt: the FPGA driver's interrupt operation (empty on this host).
int miscMainInterrupt()
{
    if (FPGADriver::exists())
        FPGADriver::instance()->InterruptHook();
    return 0;
}

class StaticHardware final : public StaticHardwareMaker, public StaticMiscHardware
{
public:
    std::unique_ptr<StaticHardwarePart> createSimulatedFpga() override { return std::make_unique<SimulatedFpga>(); }
    std::unique_ptr<StaticHardwarePart> createInterruptController() override
    {
        return std::make_unique<Interrupts>();
    }

    // A misc main outside a static core with its hardware layer (a test's) has nothing to switch and no
    // interrupts.
    void setBusPower(bool on) override
    {
        if (!FPGADriver::exists())
            return;
        FPGADriver* fpga = FPGADriver::instance();
        // The simulated FPGA's changes cannot fail.
        if (on)
            (void)fpga->OrToRegister32(BUS_POWER_REGISTER, BUS_POWER_BIT);
        else
            (void)fpga->AndToRegister32(BUS_POWER_REGISTER, ~BUS_POWER_BIT);
    }
    void installInterrupts() override
    {
        if (!InterruptController::isRunning())
            return;
        (void)InterruptController::installHandler(MISC_MAIN_UNIT, &miscMainInterrupt, MISC_MAIN_SOURCE);  // a refusal has panicked
        StatusInputHook::install();
    }
    void removeInterrupts() override
    {
        if (InterruptController::isRunning())
            (void)InterruptController::removeHandler(MISC_MAIN_UNIT, MISC_MAIN_SOURCE);
    }
};

StaticHardware hardware;
const ServiceSlot<StaticHardwareMaker>::Registrar hardwareRegistrar(hardware);
const ServiceSlot<StaticMiscHardware>::Registrar miscRegistrar(hardware);
}  // namespace
