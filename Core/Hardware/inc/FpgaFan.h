#pragma once

#include "Fan.h"

class FPGADriver;

// A fan of the module itself, driven through two FPGA registers: the PWM register takes the duty, the
// tacho register gives the speed. Its triggers go to every event controller of group 1.
//
// Used on the fan handler's thread.
class FpgaFan : public Fan
{
public:
    // Sets the duty to 100 % at once.
    FpgaFan(uint8_t index, uint32_t pwmRegister, uint32_t tachoRegister, bool errorDetection);
    ~FpgaFan() override;

    void poll() override;
    void setDuty(uint8_t percent) override;

protected:
    void sendTrigger(int32_t trigger) override;

private:
    FPGADriver* fpga;
    uint32_t pwmRegister;
    uint32_t tachoRegister;
};
