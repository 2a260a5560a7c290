#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "AppProcess.h"
#include "FennoCalibration.h"
#include "FennoMovingAverage.h"
#include "FennoTempAlarms.h"

class CanSlaveAppDataSig;
class DiagBuffer;
class EventSignal;
class SlidingLineFit;
class TotabSignal;

// The process "FennoTemp" of the column thermostat: turns the sensor board's readings (once a second)
// into the temperatures the thermostat works with: each zone's from its upper and lower heat-exchanger
// sensors (by the sensor mode), with the sensor offsets, an ambient correction and the two-point
// calibration; the filtered heat sinks; the ambient from the board temperature; and each zone's drift.
// It publishes them to the device processes in a FennoTempSig, feeds the raw-data sources 0 to 10,
// reports sensor faults, over-temperature and the condensation limits, keeps the buffers "HEATEX",
// "TCAL", "TSJIT" and "CNDS", and answers its commands. Offsets and calibration are kept in the sensor
// board, the ambient-correction factor in NVRAM ("AcorFactor").
//
// Made and started by the host's main, which ends and deletes it; all its state belongs to its own thread.
class FennoTemp : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 18;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 129;
    static constexpr double NO_READING = -274.0;
    static constexpr int32_t SENSORS = 6;

    FennoTemp();
    ~FennoTemp() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

private:
    struct Sensor
    {
        double raw = NO_READING;
        double offset = 0;
        double value() const { return raw + offset; }
    };
    struct Zone
    {
        explicit Zone(size_t fitWindow);
        ~Zone();
        double temperature = 0;
        double calibrationOffset = 0;
        double heatsink = 0;
        bool heatsinkStarted = false;
        double ambientCorrection = 0;
        double setpoint = NO_READING;
        double drift = 0;
        FennoMovingAverage weight;
        std::unique_ptr<SlidingLineFit> fit;
        FennoCalibration calibration;
    };

    void sensorMessage(CanSlaveAppDataSig& message);
    void onEvent(const EventSignal& event);
    void onCommand(TotabSignal& command);
    // The zone's temperature by the sensor mode from its upper and lower sensor values.
    double zoneTemperature(int zone, double upper, double lower);
    // The "CNDS" entry of a change of the condensation state.
    void condensationEntry(const char* change);
    void publish();
    int32_t setSensorOffset(int zone, TotabSignal& command);
    int32_t setCalibration(int zone, TotabSignal& command);
    void answerCalibration(int zone, TotabSignal& command) const;
    // The sensor offsets of the zone's upper and lower sensors from its record's sensor offset.
    void applySensorOffset(int zone);
    // Stores the zone's record in the board and reports the change of its sensor offset or calibration.
    void storeCalibration(int zone, bool sensorChange);
    void readCalibration(int zone);
    void readCorrectionFactor();
    void writeCorrectionFactor();
    void createBuffers();

    int32_t canSlaveProxyPid = -1;
    std::vector<int32_t> receivers;
    std::array<Sensor, SENSORS> sensors;
    int32_t sensorMode = 3;
    FennoMovingAverage ambientFilter;
    double ambient = 0;
    std::array<Zone, 2> zones;
    double correctionFactor = -0.01;
    int32_t correctionHandle = -1;
    bool condensationMode = false;
    bool previousMessage = false;
    uint32_t previousMs = 0;
    int32_t largestLateness = 0;
    int32_t messageCount = 0;
    std::unique_ptr<DiagBuffer> heatex;
    std::unique_ptr<DiagBuffer> calibrationLog;
    std::unique_ptr<DiagBuffer> jitter;
    std::unique_ptr<DiagBuffer> condensation;
    FennoTempAlarms alarms;
};
