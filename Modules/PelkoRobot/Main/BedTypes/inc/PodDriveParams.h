#pragma once

#include <cstdint>

// The drive parameters of the injection valve's motor for one drive type: currents in mA, speeds, and
// the divider of the speed-step time. A plain value.
struct PodDriveParams
{
    int32_t currentinit = 0;
    int32_t current = 0;
    int32_t speedinit = 0;
    int32_t speedstart = 0;
    int32_t speedfull = 0;
    int32_t speedstep = 0;
    int32_t speedsteptimediv = -2;

    bool operator==(const PodDriveParams&) const = default;
};

// The injection valve's name of the record.
using InjectionValveDriveParams = PodDriveParams;
