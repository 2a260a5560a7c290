/*
 * Keeps the points of one signal in a map ordered by tick and drives its clients from it. Each new
 * value moves the channel time on, trims the map at both ends and then lets every client produce
 * the codes that have fallen due.
 */
#include "RemoteAnalogChannel.h"

#include "RemoteAnalogChannelClient.h"

#include <cmath>

RemoteAnalogChannel::RemoteAnalogChannel(const Rational& timeBase, const std::string& name, const std::string& unit,
                                         int32_t historyLength, const FixedPoint& lowerLimit,
                                         const FixedPoint& upperLimit, const FixedPoint& countsPerUnit,
                                         int32_t remoteHandler)
    : remoteHandler(remoteHandler),
      timeBase(timeBase),
      info{name, unit, lowerLimit, upperLimit, countsPerUnit},
      historyLength(historyLength)
{
}

RemoteAnalogChannel::~RemoteAnalogChannel() = default;

bool RemoteAnalogChannel::acceptsSettings(const Rational& interval, double low, double high)
{
    // An interval of 0 or less would never leave the delivery loop; an empty range divides by zero.
    return interval.Numerator() > 0 && interval.Denominator() != 0 && std::isfinite(low) && std::isfinite(high) &&
           high != low;
}

void RemoteAnalogChannel::addValue(double value, uint32_t tickIncrement, uint32_t timeOffset)
{
    // With channel time 100, increment 10, offset 5 and history 50, the time becomes 110, the
    // point lands at 115 and points before 60 are dropped.
    channelTime += tickIncrement;
    const int64_t pointTime = channelTime + timeOffset;
    // A point already at this tick keeps its first value, as emplace does not overwrite.
    points.emplace(pointTime, value);
    // A smaller offset than last time can place this point before older ones; those are dropped,
    // so the newest value is the last in the map.
    points.erase(points.upper_bound(pointTime), points.end());
    while (!points.empty() && points.begin()->first < channelTime - historyLength)
        points.erase(points.begin());
    for (const auto& [rsid, client] : clients)
        client->deliver(channelTime, points, rsid);
}

// Turns the interval into ticks: 1/100 s on a time base of 1/1000 s gives 1000 / 100 = 10. The
// settings must have passed acceptsSettings.
void RemoteAnalogChannel::addClient(uint16_t rsid, uint8_t blockSize, const Rational& interval, double low,
                                    double high)
{
    // interval / time base, in 64 bits: no quotient of a peer's numbers can overflow.
    const double ticks =
        static_cast<double>(static_cast<int64_t>(interval.Numerator()) * timeBase.Denominator()) /
        static_cast<double>(static_cast<int64_t>(interval.Denominator()) * timeBase.Numerator());
    // A running client is updated in place, which keeps its schedule and pending codes.
    if (auto found = clients.find(rsid); found != clients.end())
        found->second->update(blockSize, ticks, low, high);
    else
        clients[rsid] = std::make_unique<RemoteAnalogChannelClient>(remoteHandler, blockSize, ticks, low, high);
}

void RemoteAnalogChannel::removeClient(uint16_t rsid)
{
    clients.erase(rsid);
}

RemoteAnalogChannel::Info RemoteAnalogChannel::getInfo() const
{
    return info;
}
