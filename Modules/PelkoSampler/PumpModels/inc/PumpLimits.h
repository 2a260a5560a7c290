#pragma once

#include <string>

// The accepted ranges of one metering pump: its nominal volume per turn (microlitres) with the range a
// calibrated value may take (0.85 to 1.15 times the nominal), and its speed range (revolutions per minute).
struct PumpLimits
{
    PumpLimits(double speedMin, double speedMax);

    // The precision pump's speed range depends on its volume-model type (0: 0.1 to 120, else 0.1 to 300).
    static PumpLimits forPrecisionType(int type);
    static PumpLimits forHighFlow();

    void setNominal(double value);
    // True when min <= value <= max; a given clamped output receives the value clamped to the range.
    bool checkSpeed(double value, double* clamped = nullptr) const;
    bool checkVolumePerTurn(double value, double* clamped = nullptr) const;

    std::string toString() const;

    double VolumePerTurn_ul_nom = 0;
    double VolumePerTurn_ul_cal_min = 0;
    double VolumePerTurn_ul_cal_max = 0;
    double Speed_RPM_min;
    double Speed_RPM_max;
};
