#pragma once

#include <cstdint>
#include <string>

class TimePatternSig;

// The settings of one peak-trigger input of the external connector (a remote-line input), numbered 1
// to 4: whether its reports may trigger fractions, how its triggers are delayed, its source name and
// its last reported peak state. A copy leaves out the two fields of the last on pattern. A plain value;
// used on the thread of its device's process.
class GPIOParametersComplete
{
public:
    static constexpr size_t SERVER_LENGTH = 23;

    explicit GPIOParametersComplete(int32_t number);
    GPIOParametersComplete(const GPIOParametersComplete& other);
    GPIOParametersComplete& operator=(const GPIOParametersComplete& other);

    // Equal in number, delay mode, delay and source name.
    bool operator==(const GPIOParametersComplete& other) const;

    // The on state from the pattern's last entry, with the first value of its third entry and the time of
    // its second; whether any of the three changed.
    bool setOn(const TimePatternSig& pattern);
    bool setDelayMode(int32_t value);
    bool setDelay(double value);
    void setPeakState(int32_t value) { peakState = value; }
    int32_t getPeakState() const { return peakState; }

    int32_t getNumber() const { return number; }
    int32_t getOn() const { return on; }
    int32_t getDelayMode() const { return delayMode; }
    double getDelay() const { return delay; }
    const std::string& getServer() const { return server; }
    int32_t getPatternValue() const { return patternValue; }
    double getPatternTime() const { return patternTime; }
    std::string toString() const;

private:
    int32_t number;
    int32_t on = 0;
    int32_t patternValue = 0;
    double patternTime = -1.0;
    int32_t delayMode = 0;
    double delay = 0.0;
    std::string server;
    int32_t peakState = 0;
};
