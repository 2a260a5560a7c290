#pragma once

#include <cstdint>

class DiagBuffer;
class FennoTempSig;

// The temperature monitor of one Peltier stage: after every setpoint change it follows the zone's
// column temperature and reports to the event controller heating up or cooling down, the temperature
// entering the band of +/- readyDelta around the setpoint, the zone becoming ready (in the band and
// drifting slowly enough to stay there for 90 s), an optional equilibration after that, and a zone that
// leaves the band for ten samples after ready. Its steps go to the stage's event log.
//
// A plain object of its stage, used on the stage's thread only.
class FennoTempMonitor
{
public:
    static constexpr double READY_MARGIN_S = 90;
    static constexpr int32_t OUT_SAMPLES = 10;

    // side 0 left, 1 right.
    explicit FennoTempMonitor(int32_t side);

    void setEventLog(DiagBuffer* buffer) { eventLog = buffer; }
    void setSetpoint(double value) { setpoint = value; }
    void setReadyDelta(double value) { readyDelta = value; }
    void setEquilibrationTime(int32_t seconds) { equilibrationTime = seconds; }
    void enable() { active = true; }
    void disable() { active = false; }
    bool isReady() const { return ready && readySent; }

    // One sample of the side's column temperature and drift (K/min); newSetpoint restarts the approach.
    // Nothing while the stage is off.
    void check(const FennoTempSig& sample, bool newSetpoint);
    void restart();
    void reportPerformance() const;

private:
    void trigger(int32_t left, int32_t right) const;
    void log(const char* text, double first = 0, double second = 0) const;
    void sendReady();

    const int32_t side;
    DiagBuffer* eventLog = nullptr;
    double setpoint = 25.0;
    double readyDelta = 0.8;
    int32_t equilibrationTime = 0;
    double startTemperature = 0;
    double minDrift = 0;
    double maxDrift = 0;
    int64_t readyTime = 0;
    int64_t rangeTime = 0;
    int32_t outCount = 0;
    int32_t equilibrationLeft = 0;
    bool readySent = false;
    bool ready = false;
    bool inRange = false;
    bool active = false;
};
