#pragma once

#include <cstdint>
#include <string>

class TimePatternSig;
class TotabSignal;

// The complete settings of one peak-detector source of a fraction-collection device, numbered 1 to 4:
// the remote peak detector and its signal, whether it is on, its delay, its dead volume, the
// peak-detection parameters sent to the detector and its last peak state. The down slope is stored
// negated. A plain value; used on the thread of its device's process.
class PeakDetectorParamsComplete
{
public:
    static constexpr int32_t ACCEPTED = 0;
    static constexpr int32_t REFUSED = 502;

    explicit PeakDetectorParamsComplete(int32_t number) { reset(number); }

    // Every field to its default, the number to number.
    void reset(int32_t number);
    // Equal in everything but the on state and the peak state.
    bool operator==(const PeakDetectorParamsComplete& other) const;

    // Each stores its value and answers whether it changed.
    bool setOn(TotabSignal& command);
    bool setDelayMode(int32_t value);
    bool setDelay(double value);
    bool setDeadVolume(double value);
    // FRACCOL:PEAKDETn (server, signal): an empty server resets the set; the server is kept upper case.
    bool setPeakDetector(TotabSignal& command);
    // FRACCOL:PEAKDETn:PARAM: the pattern's own arguments are the values to apply.
    bool setPeakDetectionParameters(TimePatternSig& pattern);
    // 0, or 502 for a threshold, slope or maximum duration out of range.
    static int32_t verifyPeakDetectionParameters(TotabSignal& command);
    // ACT:FRACCOL:PEAKDETn:PARAM?: the seven parameters, the down slope positive.
    void writeParameters(TotabSignal& command) const;

    void setPeakState(int32_t value) { peakState = value; }
    int32_t getPeakState() const { return peakState; }
    int32_t getNumber() const { return number; }
    int32_t getOn() const { return on; }
    const std::string& getServer() const { return server; }
    int32_t getDelayMode() const { return delayMode; }
    double getDelay() const { return delay; }
    double getDeadVolume() const { return deadVolume; }
    int32_t getSignal() const { return signal; }
    int32_t getMode() const { return mode; }
    double getThreshold() const { return threshold; }
    double getUpSlope() const { return upSlope; }
    double getDownSlope() const { return downSlope; }
    double getUpperThreshold() const { return upperThreshold; }
    int32_t getMaxPeakDurationMode() const { return maxPeakDurationMode; }
    double getMaxPeakDuration() const { return maxPeakDuration; }
    std::string toString() const;

private:
    int32_t number = 0;
    int32_t on = 0;
    int32_t delayMode = 0;
    double delay = 0.0;
    double deadVolume = 0.0;
    std::string server;
    int32_t signal = 1;
    int32_t mode = 1;
    double threshold = 5.0;
    double upSlope = 5.0;
    double downSlope = 5.0;
    double upperThreshold = 3000.0;
    int32_t maxPeakDurationMode = 0;
    double maxPeakDuration = 30.0;
    int32_t peakState = 0;
};
