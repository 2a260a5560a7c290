/*
 * Turns the channel's points into a steady stream of codes for one client. The output instant is
 * held as whole ticks plus a fraction, so an interval that is no whole number of ticks does not
 * drift; deliver advances it and interpolateCode reads it.
 */
#include "RemoteAnalogChannelClient.h"

#include "Assertion.h"
#include "OSUtilSignal.h"
#include "RemoteAnalogOutDataSig.h"

#include <cmath>

RemoteAnalogChannelClient::RemoteAnalogChannelClient(int32_t remoteHandler, uint8_t blockSize, double intervalTicks,
                                                     double low, double high)
    : remoteHandler(remoteHandler), blockSize(blockSize), intervalTicks(intervalTicks), low(low), high(high)
{
}

RemoteAnalogChannelClient::~RemoteAnalogChannelClient() = default;

void RemoteAnalogChannelClient::update(uint8_t newBlockSize, double newIntervalTicks, double newLow, double newHigh)
{
    blockSize = newBlockSize;
    intervalTicks = newIntervalTicks;
    low = newLow;
    high = newHigh;
}

void RemoteAnalogChannelClient::deliver(int64_t now, const Points& points, uint16_t rsid)
{
    // Zero marks a client that has no schedule yet.
    if (nextOutputTime == 0)
    {
        // A new client: its schedule starts now; the block test comes with the next code.
        nextOutputTime = now;
        fraction = 0.0;
        pending.push_back(static_cast<uint32_t>(interpolateCode(points)));
        return;
    }
    for (;;)
    {
        // With interval 2.5, last output at 100 and now 105, the codes fall at 102.5 and 105; the
        // next, 107.5, waits for a later call.
        const double d = intervalTicks + fraction;
        const double whole = std::floor(d);
        const int64_t candidate = nextOutputTime + static_cast<int64_t>(whole);
        const double rest = d - whole;
        // A candidate equal to now but with a rest lies after now, so it is not due.
        if (candidate > now || (candidate == now && rest != 0.0))
            return;
        nextOutputTime = candidate;
        fraction = rest;
        pending.push_back(static_cast<uint32_t>(interpolateCode(points)));
        // The test is "at least" because update may shrink the block size below the count already
        // pending; all pending codes then go in one message.
        if (pending.size() >= blockSize)
        {
            auto* message = new RemoteAnalogOutDataSig();
            message->rsid = rsid;
            message->setValues(pending);
            OSUtil::Send(message, remoteHandler);
            pending.clear();
        }
    }
}

int32_t RemoteAnalogChannelClient::interpolateCode(const Points& points) const
{
    if (points.empty())
        return 0;
    // The newest point not later than the output time, and the one after it.
    auto newer = points.upper_bound(nextOutputTime);
    // The output time lies before the oldest point kept.
    if (newer == points.begin())
        return 0;
    const auto older = std::prev(newer);
    // An output can fall on the channel time itself, so sources must place their values at least
    // one tick ahead.
    if (newer == points.end())
    {
        PANIC("no newer point found");
        return 0;
    }
    // Each point is weighted by the distance to the other one. Points 1.0 at 100 and 3.0 at 110
    // with output at 102.5 give a = 2.5, b = 7.5 and the value 1.5.
    const double a = static_cast<double>(nextOutputTime - older->first) + fraction;
    const double b = static_cast<double>(newer->first - nextOutputTime) - fraction;
    const double value = (older->second * b + newer->second * a) / (a + b);
    // Value 1.5 in the range 0 to 10 gives 0.15 * 16777216, rounded to 2516582. The upper limit
    // itself would give 16777216, one more than 24 bits hold, hence the clamp.
    double code = (value - low) / (high - low) * FULL_SCALE;
    if (code < 0.0)
        code = 0.0;
    else if (code > MAX_CODE)
        code = MAX_CODE;
    return static_cast<int32_t>(std::floor(code + 0.5));
}
