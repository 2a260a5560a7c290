#pragma once

#include <cstdint>

#include "SigBase.h"

// A request to switch one of the three auxiliary LEDs: its index (0..2), its state (0 off, 1 on, 2 on
// with the pulse width) and the pulse width (0..255).
//
// Threads: owned by one process at a time.
class AuxLedSwitchSig : public SigBase
{
    TYPED_OBJECT(AuxLedSwitchSig)

public:
    static constexpr int32_t STATE_OFF = 0;
    static constexpr int32_t STATE_ON = 1;
    static constexpr int32_t STATE_PWM = 2;

    AuxLedSwitchSig();
    AuxLedSwitchSig(int32_t index, int32_t state, int32_t width);
    ~AuxLedSwitchSig() override;

    int32_t getIndex() const { return index; }
    int32_t getState() const { return state; }
    int32_t getWidth() const { return width; }

private:
    int32_t index = 0;
    int32_t state = 0;
    int32_t width = 0;
};
