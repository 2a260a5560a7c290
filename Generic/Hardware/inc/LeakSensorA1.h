#pragma once

#include "LeakSensor.h"
#include "Rational.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class DiagBuffer;

// The leak sensor of the modules and hosts: a self-heated PTC element whose current rises when liquid
// cools it, judged once a second against a threshold that falls with the ambient temperature (with 3 mA
// of hysteresis and five agreeing detections), after a warm-up of 60 s from each switch-on. Faults of
// the ambient sensor (NTC) and of the PTC become states and their triggers. The creator gives the two
// measurements and whether the sensor is present.
//
// Used on the thread of its LeakSensorProcess.
class LeakSensorA1 : public LeakSensor
{
public:
    using Measurement = std::function<double()>;
    using Switch = std::function<void(bool on)>;

    static constexpr int32_t STATE_OFF = -2;
    static constexpr int32_t STATE_WARMUP = -1;
    static constexpr int32_t STATE_OK = 0;
    static constexpr int32_t STATE_LEAK = 1;
    static constexpr int32_t STATE_NTC_SHORT = 2;
    static constexpr int32_t STATE_NTC_OPEN = 3;
    static constexpr int32_t STATE_PTC_SHORT = 4;
    static constexpr int32_t STATE_PTC_OPEN = 5;
    static constexpr uint32_t WARMUP_SECONDS = 60;

    LeakSensorA1(Measurement ambientTemperature, Measurement ptcCurrent, bool present);
    ~LeakSensorA1() override;

    // Enables the two raw-data sources (ambient 0: none); before INIT phase 2.
    void configureRawData(uint16_t ptcSource, uint16_t ambientSource, const Rational& timeBase);
    // Powers the sensor through switchFn instead of its own lamp-register bit.
    void setSwitchFunction(Switch switchFn);
    // The sensor is plugged in (said from any thread: a hosted main's ready answer, say): on the sensor's
    // process, at its next evaluation or switch, it becomes present and a switched-on sensor warms up
    // again.
    void markChanged();
    // On the sensor's process: takes a change that markChanged said at once.
    void takeChange();
    void switchSensor(bool on);

    void handleTotabSignal(TotabSignal* signal) override;
    void handleEvent(EventSignal& signal) override;
    void initPhase2(InitSignal& signal) override;
    void initPhase4(InitSignal& signal) override;
    bool evaluate() override;

    // The temperature of a 12-bit NTC divider reading of volts (over 5 V).
    static double voltageToValue(double volts);
    // The status text of a state ("CONDENSATE" for a leak in condensate mode).
    static const char* stateText(int32_t state, bool condensate);

    int32_t getState() const { return state; }
    bool isPowered() const { return powered; }
    uint32_t getWarmupSeconds() const { return warmupSeconds; }

private:
    void sendRawData();
    void detect();
    // Counts a fault candidate (code 0: none) and latches it after 10 during the warm-up, else 3.
    bool countFault(int32_t candidate, int32_t trigger, uint32_t& count, int32_t& code);
    void checkPtc(bool& changed);
    void checkLeak(bool& changed);
    void enterDiagnosis();
    void traceChange();
    void power(bool on);

    Measurement ambientTemperatureFn;
    Measurement ptcCurrentFn;
    Switch switchFn;
    bool present;
    std::atomic<bool> changePending{false};
    int32_t state;
    uint32_t evalTick = 0;
    uint32_t warmupSeconds = WARMUP_SECONDS;
    uint32_t leakCount = 0;
    bool ntcFault = false;
    int32_t ntcFaultCode = 0;
    uint32_t ntcCount = 0;
    bool ptcFault = false;
    int32_t ptcFaultCode = 0;
    uint32_t ptcCount = 0;
    bool condensateMode = false;
    double temperature = 0;
    double current = 0;
    std::unique_ptr<DiagBuffer> leasBuffer;
    std::unique_ptr<DiagBuffer> lealBuffer;
    uint32_t lealCounter = 0;
    bool powered = false;
    bool rawDataEnabled = false;
    uint16_t ptcSource = 0;
    uint16_t ambientSource = 0;
    Rational timeBase{1};
};
