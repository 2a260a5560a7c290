#pragma once

#include <cstdint>
#include <string>

// The parameters of a pump's volume model. The direction flag is true when counting forward transports
// from the needle to the valve; the phase is the angle (radians) of position 0 within a turn.
struct VolumeModelParams
{
    double volumePerTurn = 1.0;
    uint32_t positionCountsPerTurn = 1;
    bool direction = false;
    bool requiresIndex = false;
    double phase = 0.0;

    std::string toString() const;
};
