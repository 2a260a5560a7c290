#include "StatusInputHook.h"

#include "EventController.h"
#include "FPGADriver.h"
#include "InterruptController.h"

namespace
{
constexpr int32_t UNIT = 4;
constexpr uint32_t SOURCE = 5;
constexpr uint32_t GROUP = 1;
constexpr uint32_t STATE_BIT = 0x0001;
}  // namespace

void StatusInputHook::install()
{
    (void)InterruptController::installHandler(UNIT, &handleInterrupt, SOURCE);  // a refusal has panicked
    reportState();
}

void StatusInputHook::reportState()
{
    FPGADriver* fpga = FPGADriver::instance();
    const bool set = fpga != nullptr && (fpga->GetRegister16(STATUS_REGISTER) & STATE_BIT) != 0;
    EventController::sendTriggerToGroup(GROUP, set ? TRIGGER_SET : TRIGGER_CLEAR);
}

int StatusInputHook::handleInterrupt()
{
    reportState();
    // The bit is cleared in the lower half of the register, the upper half kept.
    if (FPGADriver* fpga = FPGADriver::instance())
        (void)fpga->AndToRegisterLow16(STATUS_REGISTER, static_cast<uint16_t>(~STATE_BIT));  // cannot fail
    return 0;
}

void StatusInputHook::remove()
{
    (void)InterruptController::removeHandler(UNIT, SOURCE);  // a source without handler has panicked
}
