#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

// The hardware side's delay-sensor configuration: dead volumes from the delay sensor to the valve and
// from the valve to the needle tip (µl), the advance (s) of a fraction's cancel ahead of a delayed begin,
// and its capabilities (bit 0 rinse-needle program, bit 1 purging). Only the thread that holds it touches it.
class FractionDelaySensorConfigSig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionDelaySensorConfigSig)

public:
    FractionDelaySensorConfigSig(double sensorToValve, double valveToTip, double cancelAdvance, int32_t capabilities);
    ~FractionDelaySensorConfigSig() override;

    double sensorToValve;
    double valveToTip;
    double cancelAdvance;
    int32_t capabilities;
};
