#pragma once

#include "ParameterSet.h"

#include <cstdint>
#include <string>

// How the drive supervises one monitored move: the drop and settling zones, the time-outs of start-up,
// blocking, controller decay and low current, and the speeds below which the axis counts as standing.
// The fields are initialised with the drive's defaults. A configuration passed with a move may hold
// negative values, which mean "the drive's default" (fillFromDefaults).
class TransientMonitorConfig : public ParameterSet
{
public:
    const char* name() const override;
    bool access(ParameterAccess& request) override;

    // Every negative field but the two flags takes the value of the defaults.
    void fillFromDefaults(const TransientMonitorConfig& defaults);
    std::string text() const;

    bool ExpectBlocking = false;
    int32_t DropZoneSize_cnts = 40;
    double DropZoneSpeed_cntsPerMs = 0.5;
    int32_t DoSettleCtrlr = 0;
    int32_t SettlingZoneSize_Cnts = 160;
    int32_t StartupTimeout_ms = 401;
    int32_t BlockTimeout_ms = 401;
    double BlockDetSpeed_cntsPerMs = 1.0;
    bool DoCheckCtrlDecay = false;
    int32_t CtrlDecayTimeoutBlock_ms = 401;
    int32_t CtrlDecayTimeoutDecay_ms = 201;
    int32_t CtrlDecay_CurrentLimit_mA = 1500;
    int32_t CurrentLowTimeOut_ms = 501;
    int32_t CurrentLow_Limit_mA = 20;
    int32_t EncoderNoiseThreshold = 12;
};
