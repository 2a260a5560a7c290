#pragma once

#include "LEDHandler.h"

// The LED handler of a module core (type 4): the module's status LED, shared by all type-4 cores. It
// shows the largest state that any of them wishes, through the lamp bits of the FPGA, the RGB LED
// register and indicator 4 of the host dialog (lit exactly while state 2 shows).
//
// Runs on its own thread; the map of the wished states of all type-4 handlers is behind one lock.
class LEDHandlerTypeFour : public LEDHandler
{
public:
    static constexpr uint32_t LAMP_REGISTER = 0x40020038;
    static constexpr uint32_t RGB_REGISTER = 0x4000004E;
    static constexpr uint16_t RGB_CHANNELS_ID = 0x5A01;

    LEDHandlerTypeFour();
    ~LEDHandlerTypeFour() override;

protected:
    void setState(int32_t state) override;
    void showCurrent() override;
    void show(int32_t state) override;
    void initPhase(InitSignal& signal) override;
};
