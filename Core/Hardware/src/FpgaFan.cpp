#include "FpgaFan.h"

#include "EventController.h"
#include "FPGADriver.h"

namespace
{
constexpr uint32_t TRIGGER_GROUP = 1;
}  // namespace

FpgaFan::FpgaFan(uint8_t index, uint32_t pwmRegister, uint32_t tachoRegister, bool errorDetection)
    : Fan(index, errorDetection), fpga(FPGADriver::instance()), pwmRegister(pwmRegister), tachoRegister(tachoRegister)
{
    FpgaFan::setDuty(100);
}

FpgaFan::~FpgaFan() = default;

void FpgaFan::poll()
{
    takeSpeed(fpga->GetRegister16(tachoRegister));
}

void FpgaFan::setDuty(uint8_t percent)
{
    storeDuty(percent);
    (void)fpga->SetRegisterLow16(pwmRegister, pwmValue(percent));
}

void FpgaFan::sendTrigger(int32_t trigger)
{
    EventController::sendTriggerToGroup(TRIGGER_GROUP, trigger);
}
