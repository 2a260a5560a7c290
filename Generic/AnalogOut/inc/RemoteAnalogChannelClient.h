#pragma once

#include <cstdint>
#include <map>
#include <vector>

// One started client of a published analog channel: it is served at exact multiples of its output
// interval (in raw-data ticks, the fraction carried), each instant's value interpolated between the
// channel's points and scaled into a 24-bit code with its range, and the codes sent in blocks of its
// size to the remote handler. Used by the analog-output process only.
class RemoteAnalogChannelClient
{
public:
    using Points = std::map<int64_t, double>;
    // 2 to the power 24: the full scale of an output code.
    static constexpr double FULL_SCALE = 16777216.0;
    static constexpr int32_t MAX_CODE = 16777215;

    RemoteAnalogChannelClient(int32_t remoteHandler, uint8_t blockSize, double intervalTicks, double low, double high);
    virtual ~RemoteAnalogChannelClient();

    // New settings; the schedule and the pending codes stay.
    void update(uint8_t blockSize, double intervalTicks, double low, double high);
    // Produces the codes of every output instant not later than now, sending each full block.
    void deliver(int64_t now, const Points& points, uint16_t rsid);
    // The code at the current output time.
    int32_t interpolateCode(const Points& points) const;

private:
    int32_t remoteHandler;
    uint8_t blockSize;
    double intervalTicks;
    double low;
    double high;
    int64_t nextOutputTime = 0;
    double fraction = 0.0;
    std::vector<uint32_t> pending;
};
