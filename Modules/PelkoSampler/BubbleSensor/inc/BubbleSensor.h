#pragma once

#include "AcquisitionChannelClient.h"
#include "BSCP.h"
#include "BSTPVMark.h"
#include "BubbleChannelParams.h"
#include "NoiseEstimatorParams.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class AcquisitionController;
class BubbleSensorChannel;
class BubbleSensorSimulation;
class CAVariant;
class FPGADriver;
class OLStepperMotorOpSeqDev;
class RawDataPointSignal;
class RawDataTimeStamp;
class RawDataVariantSource;
class VolumeModelState;

// The bubble sensor of the metering pumps: two optical heads, "Needle" and "Valve", sampled every 5 ms
// on acquisition channel 8, their 1-Wire temperature sensors read every 500 ms on channel 10. Their channels detect edges; while monitoring, each sample carries the volume
// the pump has moved since the start of the move, and the active control parameters (BSCP) turn the
// events into a calibration of the pump's volume per turn or into a stop position a given volume after a
// bubble. On the PC a simulation makes the intensities.
//
// Owned by the pumps device; every operation runs on its process's thread, except fill, which the
// acquisition tick calls and which reads only atomic words (the monitored motor, the monitoring flag,
// the simulation's state). The monitoring flag is the guard between settings and a running measurement.
class BubbleSensor final : public AcquisitionChannelClient
{
public:
    static constexpr int32_t SAMPLE_CHANNEL = 8;
    static constexpr int32_t TEMPERATURE_CHANNEL = 10;
    // The 1-Wire lines of the heads' temperature sensors.
    static constexpr int16_t NEEDLE_TEMPERATURE_LINE = 1;
    static constexpr int16_t VALVE_TEMPERATURE_LINE = 0;
    static constexpr uint16_t RESULT_EVENT_SOURCE = 4032;

    // The window length (ms) is clamped to [100, 5000]; without a driver the LEDs are not written.
    BubbleSensor(uint32_t registerBase, FPGADriver* fpga, double windowLength);
    ~BubbleSensor();
    BubbleSensor(const BubbleSensor&) = delete;
    BubbleSensor& operator=(const BubbleSensor&) = delete;

    // The program's 1-Wire temperature process takes the heads' interrupt source and registers and
    // starts; later (init phase 3, before its own phase 4) both heads' lines are enabled on it.
    static void configureTemperatureSensors();
    static void enableTemperatureSensors();
    // The process is the sampler core's, which made it: it ends with the core's processes and its object
    // goes with the pumps device.
    static void destroyTemperatureSensors();
    // Milli-degrees Celsius of the 1-Wire line, truncated; 0 for line -1.
    static int32_t readTemperature(int16_t line);

    // Channels 8 and 10 with this sensor attached; in the controller's definition phase only.
    void defineAcquisition(AcquisitionController& acquisition, int32_t rawDataReceiver);
    // The sources of the intensities and the volume position (4025 to 4027), of the events (4028 to
    // 4032) and of the heads' temperatures (4033, 4034); in the controller's registration phase.
    void registerRawData(AcquisitionController& acquisition);
    // Kind 8: the smoothed intensities and the volume position; kind 10: the heads' temperatures; other
    // kinds add nothing.
    void addRawDataPoints(RawDataPointSignal& points, const RawDataTimeStamp& stamp, int32_t kind) const;

    // The setting operations are refused (false, nothing changed) while monitoring.
    bool setLEDIntensities(double needle, double valve);
    void getLEDIntensities(double& needle, double& valve) const;
    bool setNeedleChannelParams(const BubbleChannelParams& params);
    bool setValveChannelParams(const BubbleChannelParams& params);
    const BubbleChannelParams& getNeedleChannelParams() const;
    const BubbleChannelParams& getValveChannelParams() const;
    bool setNoiseEstimatorParams(const NoiseEstimatorParams& params);
    const NoiseEstimatorParams& getNoiseEstimatorParams() const;

    // Writes the record's status word.
    void checkControlParams(BSCP& record) const;
    // False while monitoring (the record's status then INVALID_ACCESS); else the record is checked and,
    // when valid, becomes the active one. Its simulation-mode flag is taken in every case.
    bool SetControlParams(BSCP& record);
    const BSCP& getActiveParams() const { return active; }

    void StartMonitor();
    void StopMonitor();
    bool isMonitoring() const { return monitoring.load() == 1; }

    // The acquisition: fill in the tick, consume on the pumps device's thread.
    void fill(AcquisitionChannelSignal* signal) override;
    void consume(AcquisitionChannelSignal* signal) override;

    BubbleSensorSimulation& simulation() { return *sim; }
    BubbleSensorChannel& needleChannel() { return *needle; }
    BubbleSensorChannel& valveChannel() { return *valve; }
    int getSamplesPerWindow() const { return samplesPerWindow; }
    const BSTPVMark& getLastMark() const { return lastMark; }

private:
    void takeSample(AcquisitionChannelSignal* signal);
    void takeTemperatures();
    void ProcessEvents();
    void evaluateCalibration();
    void evaluateControl();
    void setLEDIntensity(uint32_t address, double intensity);
    int32_t motorPosition() const;
    void sendResult(const CAVariant& variant, const BSTPVMark& mark);
    // The event sources send points only on events: each run that ended is ended on them too, so that
    // they never hold a run open.
    void endRuns(const RawDataTimeStamp& stamp);

    FPGADriver* fpga;
    double windowLength;
    uint32_t needleLedRegister;
    uint32_t valveLedRegister;
    int samplesPerWindow;
    int32_t lastPositionCounts = 0;
    BSTPVMark lastMark;
    std::unique_ptr<BubbleSensorChannel> needle;
    std::unique_ptr<BubbleSensorChannel> valve;
    double needleIntensity = 0;
    double valveIntensity = 0;
    BSCP active;
    std::atomic<int> monitoring{0};
    int lastSampleMonitoring = 0;
    std::unique_ptr<BubbleSensorSimulation> sim;
    BubbleSensorChannel* s1;
    BubbleSensorChannel* s2;
    BubbleSensorChannel* controlChannel;
    std::unique_ptr<VolumeModelState> controlModel;
    // The motor of the active record's link, for the acquisition tick.
    std::atomic<OLStepperMotorOpSeqDev*> monitoredMotor{nullptr};
    std::unique_ptr<RawDataVariantSource> eventSources[4];
    std::unique_ptr<RawDataVariantSource> resultSource;
    uint32_t lastEndedRun = 0;
};
