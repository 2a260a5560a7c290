// The static main's diagnostic converter and PWM channels: 64 passive converter channels at 0x40080200
// with 32 more at 0x40000400, and 4 PWM channels at 0x40000440 sampled every 48 ms; their queries "~ADC?" and
// "~PWM?" for the module cores' parsers.
#include "DiagADC.h"
#include "DiagPWM.h"
#include "DiagnosisService.h"
#include "DynamicCoreParts.h"
#include "ServiceSlot.h"

namespace
{
constexpr uint8_t SECOND_UNIT_CHANNELS = 32;
constexpr uint32_t SECOND_UNIT_ADDRESS = 0x40000400;
constexpr uint8_t SECOND_UNIT_ACCESS_SIZE = 2;
constexpr uint8_t PWM_CHANNELS = 4;
constexpr uint32_t PWM_ADDRESS = 0x40000440;
constexpr unsigned PWM_TICK_MS = 48;

class DiagnosisProvider final : public DiagnosisService
{
public:
    void create() override
    {
        adc = new DiagADC();
        DiagADC::registerUnit(SECOND_UNIT_CHANNELS, SECOND_UNIT_ADDRESS, SECOND_UNIT_ACCESS_SIZE, 0, 0);
        pwm = new DiagPWM(PWM_CHANNELS, PWM_ADDRESS, PWM_TICK_MS);
        pwm->Start();
    }

    void destroy() override
    {
        delete pwm;
        pwm = nullptr;
        delete adc;
        adc = nullptr;
    }

private:
    DiagADC* adc = nullptr;
    DiagPWM* pwm = nullptr;
};

DiagnosisProvider diagnosis;
const ServiceSlot<DiagnosisService>::Registrar diagnosisRegistrar(diagnosis);
const DynamicCoreParts::CommandsRegistrar converterCommands("DiagADC", &DiagADC::registerCommands);
const DynamicCoreParts::CommandsRegistrar pwmCommands("DiagPWM", &DiagPWM::registerCommands);
}  // namespace
