#pragma once

#include <cstdint>

// The remote status input line: its interrupt (unit 4, source 5) reports the line's state, bit 0 of
// the FPGA register 0x40020034, to the event controllers of group 1 as trigger 5 (set) or 6 (clear) and
// then clears the bit. Installed by the static misc main in INIT phase 4.
class StatusInputHook
{
public:
    static constexpr uint32_t STATUS_REGISTER = 0x40020034;
    static constexpr int32_t TRIGGER_SET = 5;
    static constexpr int32_t TRIGGER_CLEAR = 6;

    // Installs the handler and reports the line's present state.
    static void install();
    // Removes the handler.
    static void remove();

private:
    static void reportState();
    static int handleInterrupt();
};
