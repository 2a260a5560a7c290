#pragma once

#include <array>
#include <cstdint>

#include "AppProcess.h"

class IntervalTimer;
class TotabSignal;

// The process "FennoPower", the electrical budget of the column thermostat: of its 108 W it takes what
// the two heat-sink fans and the switching valve draw and shares the rest between the two Peltier stages,
// at most 54 W each, by how far each zone is from its setpoint once a stage draws more than 20 W. It sends
// each stage its limit (FennoPowerLimitSig) when the shares change: at once ("immediate") when a consumer
// started to draw more, otherwise on the 10 s timer. "ACT:POW?" and "ACT:LIM?" answer the stages' powers
// and limits.
//
// Made and started by the host's main, which ends and deletes it; all its state belongs to its thread.
class FennoPower : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 17;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint32_t PERIOD_MS = 10000;
    static constexpr double TOTAL = 108;
    static constexpr double STAGE_MAX = 54;
    static constexpr double VALVE = 60;
    static constexpr double FAN_FULL = 2.5;

    FennoPower();
    ~FennoPower() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void budget(bool immediate);
    void onCommand(TotabSignal& command);

    std::array<int32_t, 2> peltierPid = {-1, -1};
    std::array<double, 2> temperature = {25.0, 25.0};
    std::array<double, 2> setpoint = {-274.0, -274.0};
    std::array<double, 2> peltierPower = {0, 0};
    std::array<double, 2> limit = {STAGE_MAX, STAGE_MAX};
    std::array<double, 2> fanPower = {0, 0};
    double valvePower = 0;
    IntervalTimer* timer = nullptr;
};
