#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "FixedPoint.h"
#include "Rational.h"

class RemoteAnalogChannelClient;

// One published analog signal of the analog-output service: a short window of its values in raw-data
// ticks (the history plus the look-ahead point) and the clients started on it, each served at its own
// output interval. Used by the analog-output process only.
class RemoteAnalogChannel
{
public:
    struct Info
    {
        std::string name;
        std::string unit;
        FixedPoint lowerLimit;
        FixedPoint upperLimit;
        FixedPoint countsPerUnit;
    };

    RemoteAnalogChannel(const Rational& timeBase, const std::string& name, const std::string& unit,
                        int32_t historyLength, const FixedPoint& lowerLimit, const FixedPoint& upperLimit,
                        const FixedPoint& countsPerUnit, int32_t remoteHandler);
    virtual ~RemoteAnalogChannel();

    // Whether a start with these settings can be served: an interval above 0 and a range of some width.
    static bool acceptsSettings(const Rational& interval, double low, double high);

    // The next value, tickIncrement ticks after the last, placed timeOffset ticks ahead; then every
    // client is served up to the new channel time.
    void addValue(double value, uint32_t tickIncrement, uint32_t timeOffset);
    // Starts the client, or changes the settings of the running one.
    void addClient(uint16_t rsid, uint8_t blockSize, const Rational& interval, double low, double high);
    void removeClient(uint16_t rsid);
    Info getInfo() const;

    size_t pointCount() const { return points.size(); }

private:
    int32_t remoteHandler;
    Rational timeBase;
    Info info;
    int32_t historyLength;
    int64_t channelTime = 0;
    std::map<uint16_t, std::unique_ptr<RemoteAnalogChannelClient>> clients;
    std::map<int64_t, double> points;
};
