#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "AppProcess.h"
#include "CanSlaveAppDataSigPool.h"
#include "FennoMovingAverage.h"
#include "FennoTempMonitor.h"
#include "SignalHandle.h"

class CanSlaveAppDataSig;
class DiagBuffer;
class DiagCounter;
class EventSignal;
class FennoSetpointSig;
class FennoTempSig;
class IntervalTimer;
class TotabSignal;
class VerifySignal;
class WaitFProcess;

namespace Fenno
{
class AntiWindupPID;
}

// The process of one Peltier stage of the column thermostat, "FennoPeltierLeft" or "FennoPeltierRight":
// it drives its zone to the setpoint with a temperature controller ("LTMP" / "RTMP", once a second on
// the zone's temperature, output the current in A) cascaded with a current controller ("LCUR" /
// "RCUR", every 100 ms on the measured current, output the duty in %). It estimates the element's
// resistance, keeps its power within the limit of "FennoPower", protects a hot heat sink, reports a
// missing current, counts energy ("POWL"/"POWR", Wh) and thermal load ("TLDL"/"TLDR", Kh), serves the
// wait-for-temperature commands through its own wait process and feeds its temperature monitor. The left
// stage owns the 100 ms timer and hands each tick on to the right one, so that the right tick always
// follows the left; the left stage also registers the block's "~PID" and "~PID?" commands.
//
// Made and started by the host's main, which ends and deletes it; all its state belongs to its thread.
class FennoPeltier : public AppProcess
{
public:
    enum class Side
    {
        LEFT,
        RIGHT
    };
    static constexpr uint8_t PRIORITY = 17;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint32_t TICK_MS = 100;
    static constexpr int32_t COUNTER_SAMPLES = 3600;
    // The converter channel's reading of a measurement.
    using ChannelReader = std::function<uint16_t(uint8_t channel)>;

    // The stage reads its current and voltage from the block's diagnostic converter unless given a
    // reader of its own.
    explicit FennoPeltier(Side side, ChannelReader reader = {});
    ~FennoPeltier() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;

private:
    double readCurrent() const;
    double readVoltage() const;
    void setPwm(double value);
    void send(uint8_t command, const uint8_t* data, uint8_t length);
    void controlTick(SigBase* timer);
    double temperatureControl();
    void limitDuty(bool keepResistance, bool apply);
    void onSample(FennoTempSig* sample);
    void onSetpoint(const FennoSetpointSig& setpoints);
    void onMessage(const CanSlaveAppDataSig& message);
    void onEvent(const EventSignal& event);
    void onCommand(TotabSignal& command);
    int32_t startWait(TotabSignal& command);
    void checkWait();
    void updateCounters();
    void switchOn();
    void switchOff();
    void log(const char* text, double first = 0, double second = 0) const;
    double columnTemperature() const;
    double heatsinkTemperature() const;
    void createDiagnosis();

    const Side side;
    const int32_t index;
    const ChannelReader reader;
    int32_t canSlaveProxyPid = -1;
    // The messages to the stage's board, handed back by the bus: the duty of every tick takes no
    // allocation.
    CanSlaveAppDataSigPool messages;
    int32_t powerPid = -1;
    int32_t rightPid = -1;
    IntervalTimer* timer = nullptr;
    SignalHandle<FennoTempSig> latest;
    FennoTempMonitor monitor;
    std::unique_ptr<Fenno::AntiWindupPID> temperatureController;
    std::unique_ptr<Fenno::AntiWindupPID> currentController;
    bool remote = false;
    double setpoint = 25.0;
    double currentSetpoint = 0;
    double current = 0;
    double voltage = 0;
    double duty = 0;
    double dutyMin = 0;
    double dutyMax = 0;
    FennoMovingAverage resistance;
    FennoMovingAverage power;
    double powerLimit = 0;
    bool positive = true;
    bool on = false;
    bool newSetpoint = false;
    bool heatSinkLimited = false;
    std::unique_ptr<WaitFProcess> wait;
    double waitStart = -274;
    double waitTarget = -274;
    uint32_t samplesSinceSwitch = 0;
    int32_t currentFailures = 0;
    std::unique_ptr<DiagBuffer> eventLog;
    std::unique_ptr<DiagBuffer> currentLog;
    std::unique_ptr<DiagCounter> energyCounter;
    std::unique_ptr<DiagCounter> loadCounter;
    double energySum = 0;
    double loadSum = 0;
    int32_t sampleCount = 0;
};
