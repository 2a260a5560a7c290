#pragma once

#include "RawDataTimeStamp.h"

#include <cstdint>
#include <string>

// One sample of the bubble sensor: when it was taken (the acquisition's stamp, whose ticks count the
// 5 ms samples), the pump motor's position and, when known, the measured and the control volume
// (absolute values, microlitres).
struct BSTPVMark
{
    static constexpr double SAMPLE_PERIOD_MS = 5.0;

    RawDataTimeStamp timeStamp;
    int32_t MPPC = 0;
    bool measuredVolumeValid = false;
    double measuredVolume = 0;
    bool controlVolumeValid = false;
    double controlVolume = 0;

    double timeSeconds() const;
    // "TimePosVolMark: time=1.5, vol_meas=10ul, cnts=400cnts"
    std::string describe() const;
};
