#pragma once

#include "ParameterSet.h"

#include <cstdint>
#include <string>

// The motor's thermal model: heating by the square of the current, exponential cooling toward ambient,
// and the thresholds of the over-temperature error with its hysteresis. The last three values are
// derived by the drive from its tick length and are read-only.
class ThermalSimulationConfig : public ParameterSet
{
public:
    const char* name() const override;
    bool access(ParameterAccess& request) override;
    std::string text() const;

    int32_t ProtectOverTemp = 1;
    // Degrees per second per mA squared.
    double ISqrToDegPerSecmAmA = 3.3333333333333334e-08;
    // Seconds.
    double ExpDecayTimeConst = 600.0;
    double TempThresOverTemp = 70.0;
    double TempThresNormal = 55.0;
    double ISqrToDegPerTick = 0.0;
    double ExpDecayTimeConstTicks = 0.0;
    double DecayConst = 0.0;
};
