#include "DQNValveAdcCheck.h"

#include "DQNValveEvents.h"
#include "DQNValveMain.h"
#include "EventController.h"
#include "FPGADriver.h"

double DQNValveAdcCheck::readLeakValue()
{
    if (!FPGADriver::exists())
        return LEAK_VALUE;
    FPGADriver& fpga = *FPGADriver::instance();
    if ((fpga.GetRegister32(DQNValveMain::VALVE_REGISTER) & ADC_BIT) == 0)
    {
        count = 0;
        return LEAK_VALUE;
    }
    (void)fpga.AndToRegister32(DQNValveMain::VALVE_REGISTER, ~ADC_BIT);
    const auto checks = static_cast<uint16_t>(count + 1);
    count = checks;
    if (checks > MAX_COUNT)
    {
        EventController::sendTrigger(DQNValveEvents::TRIGGER_ADC_FAILED);
        EventController::sendError(DQNValveEvents::EVENT_ADC_FAILED, checks);
        count = 0;
    }
    return LEAK_VALUE;
}
