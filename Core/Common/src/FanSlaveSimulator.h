#pragma once

#include <cstdint>

#include "CanSlaveSimulatorBase.h"

// Group 8 of a simulated slave: every fan turns at the speed 30.
class FanSlaveSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP = 8;
    static constexpr uint16_t SPEED = 30;

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;
};
