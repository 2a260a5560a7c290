#pragma once

#include <cstdint>

#include "AppProcess.h"

class IntervalTimer;
class RawDataStartStopSignal;
class TotabSignal;

// The pressure sensor of the solvent and valve module: the process "TorvilanPressureSensor". Every
// 100 ms it reads the sensor's voltage on diagnostic converter channel 5 and converts it to bar (0.2 V to
// 4.0 V for 0 to the range); in its first three ticks it finds out whether a sensor is fitted (triggers
// 600 and 599). A fitted sensor's pressure is the raw-data source "Pressure Sensor" and the answer to
// "ACT:PRES?"; without one, every raw-data run of the source ends at once and "ACT:PRES?" is refused.
//
// One process, made and started by the module's main; its handlers run on its own thread.
class TorvilanPressureSensor : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint32_t TICK_MS = 100;
    static constexpr uint8_t CHANNEL = 5;
    static constexpr uint16_t DEFAULT_RANGE = 160;
    static constexpr int32_t TOKEN_PRESSURE = 23000;
    static constexpr int32_t TOKEN_RANGE = 23001;
    static constexpr int32_t TOKEN_RANGE_QUERY = 23002;
    static constexpr int32_t TRIGGER_PRESENT = 600;
    static constexpr int32_t TRIGGER_DETECTED = 599;
    static constexpr int32_t REPLY_NO_SENSOR = 752;

    TorvilanPressureSensor();
    ~TorvilanPressureSensor() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The pressure of a converter reading for a sensor of range bar (below 0 without a sensor).
    static double pressureOf(uint16_t raw, uint16_t range);
    // The raw-data point of a pressure: thousandths of a bar, rounded.
    static int32_t pointOf(double pressure);

private:
    void tick();
    void handleCommand(TotabSignal& command);
    void endRun(RawDataStartStopSignal& boundary);

    int32_t rawDataTimerPid = -1;
    int32_t rawDataManagerPid = -1;
    IntervalTimer* timer = nullptr;
    double pressure = 0.0;
    bool present = false;
    uint8_t detectionTicks = 0;
    uint16_t range = DEFAULT_RANGE;
};
