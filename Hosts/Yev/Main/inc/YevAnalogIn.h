#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "AppProcess.h"
#include "RawDataTimeStamp.h"
#include "Rational.h"

class CanSlaveAppDataSig;
class ConnectSig;
class DiagBuffer;
class PeakAlgorithm;
class TotabSignal;
class YevAnalogInSignal;
class YevFilter;

// The analog input of the interface box, the process "YevAnalogIn": it streams the converter's 100
// samples a second from the slave (group 129), has each stamped by the raw-data timer, smooths them with
// YevFilter and scales them to the range and unit the controller set. Every value goes to the raw-data
// sources "Analog In" and "Analog In Voltage", to channel 0 of the box's analog output, to the box's
// remote peak detector and to the local peak detector "LocalPD", whose peak begins and ends switch the
// general-purpose outputs through the box's line service "GPIO", send events 26000 and sequencer syncs.
//
// Made by the box's main; all its state lives on its own thread.
class YevAnalogIn : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 18;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 129;
    static constexpr uint8_t SAMPLES_PER_MESSAGE = 10;
    static constexpr int32_t TRIGGER_SERVED = 539;
    static constexpr int32_t TRIGGER_NOT_SERVED = 540;
    static constexpr int32_t EVENT_PEAK = 26000;

    YevAnalogIn();
    ~YevAnalogIn() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    using Stamp = std::optional<RawDataTimeStamp>;

    void initPhase2(InitSignal& signal);
    void handleMessage(const CanSlaveAppDataSig& message);
    void handleSample(YevAnalogInSignal& sample);
    void detect(double value, const Stamp& stamp);
    void sendPoints(const Stamp& stamp) const;
    void describe(uint16_t source, bool named) const;
    void handleCommand(TotabSignal& command);
    void setMode(TotabSignal& command);
    void setOutputMode(int32_t pin, int32_t mode);
    void sendOutput(int32_t pin, int32_t mode) const;
    void handleConnect(const ConnectSig& answer);
    void connectLines() const;

    int32_t canSlaveProxyPid = -1;
    int32_t rawDataManagerPid = -1;
    int32_t rawDataTimerPid = -1;
    int32_t remotePid = -1;
    int32_t peakDetectorPid = -1;
    std::unique_ptr<YevFilter> filter;
    std::unique_ptr<DiagBuffer> buffer;
    std::unique_ptr<PeakAlgorithm> detector;
    int32_t beginSync = 0;
    int32_t endSync = 0;
    bool peakEvents = false;
    bool inPeak = false;
    // Pin (8 to 15 the outputs GPO0 to GPO7) to mode (0 off, 1 set outside peaks, 2 set in peaks).
    std::map<int32_t, int32_t> outputModes;
    bool bypass = false;
    std::string ownAddress;
    bool outputsInUse = false;
    uint16_t lineConnection = 0;
    double rangeLow = 0.0;
    double rangeHigh = 1.0;
    Rational countsPerUnit{1000000000, 1};
    std::string unit = "V";
    double inputValue = 0.0;
    double scaledValue = 0.0;
};
