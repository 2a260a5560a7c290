#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "SignalHandle.h"

class CanSlaveAppDataSig;
class FennoSetpointSig;
class FennoTempSig;
class IntervalTimer;
class TotabSignal;

// The process "FennoFan", the three fans of the column thermostat (0 left and 1 right heat sink, 2 power
// supply): every 10 s it computes each heat-sink fan's duty from the latest temperatures and setpoints
// (heat sink, heating, cooling and solvent duties, the largest wins, moved in steps of 20 % with one step
// of hysteresis) and runs the power-supply fan at 100 %; it sends each change to the hardware and to
// "FennoPower", publishes the reported speeds as raw data and reports a fan stalled after five
// consecutive reports at or below 9 rps (and back in order on the next good one). A manual duty
// ("~LFAN", "~RFAN", "~PSFAN") holds until "~FAN:AUTO".
//
// Made and started by the host's main, which ends and deletes it; all its state belongs to its thread.
class FennoFan : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 128;
    static constexpr uint32_t PERIOD_MS = 10000;
    static constexpr int32_t FANS = 3;

    FennoFan();
    ~FennoFan() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The partial duties (percent, truncated) of a heat-sink fan; the fan wants the largest.
    struct Duties
    {
        int32_t heatsink = 0;
        int32_t heating = 0;
        int32_t cooling = 0;
        int32_t solvent = 0;
        int32_t wanted() const;
    };
    // A stage that is off asks only for the heat-sink duty; a setpoint of -274 counts as 25 °C.
    static Duties duties(bool peltierOn, double ambient, double column, double heatsink, double setpoint);
    // The duty the stepped change moves a fan at duty to for wanted, or duty when it stays.
    static int32_t steppedDuty(int32_t duty, int32_t wanted);

private:
    void setDuty(int32_t fan, int32_t requested);
    void computeDuty(int32_t side);
    void onReport(const CanSlaveAppDataSig& message);
    void onCommand(TotabSignal& command);
    void send(uint8_t command, const uint8_t* data, uint8_t length) const;

    std::array<uint8_t, FANS> duty = {};
    std::array<bool, FANS> running = {};
    std::array<bool, FANS> automatic = {true, true, true};
    std::array<uint8_t, FANS> speed = {};
    std::array<int32_t, FANS> lowCount = {};
    std::array<bool, 2> peltierOn = {};
    int32_t canSlaveProxyPid = -1;
    int32_t powerPid = -1;
    IntervalTimer* timer = nullptr;
    SignalHandle<FennoTempSig> latestTemperatures;
    SignalHandle<FennoSetpointSig> latestSetpoints;
};
