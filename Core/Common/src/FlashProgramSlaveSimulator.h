#pragma once

#include <cstdint>

#include "CanSlaveSimulator.h"
#include "CanSlaveSimulatorBase.h"

// Group 7 of a simulated slave: flash programming. An erase takes 100 ms, a write 1 ms; each is then
// confirmed with the byte 0.
class FlashProgramSlaveSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP = 7;
    static constexpr uint32_t ERASE_MS = 100;
    static constexpr uint32_t WRITE_MS = 1;

    explicit FlashProgramSlaveSimulator(CanSlaveSimulator::WaitFunction wait);

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;

private:
    CanSlaveSimulator::WaitFunction wait;
};
