#pragma once

#include "DelaySensorImpl.h"

class CanSlaveAppDataSig;

// The delay sensor on a bus slave: registers for its group with the block's "CanSlaveProxy", switches the
// slave's streaming on and off (commands 0 and 1), and takes each streamed sample, a big-endian 32-bit
// value.
class DelaySensorSlave : public DelaySensorImpl
{
public:
    static constexpr uint8_t COMMAND_STREAM_ON = 0;
    static constexpr uint8_t COMMAND_STREAM_OFF = 1;

    DelaySensorSlave(uint8_t group, uint32_t samplesPerValue);
    ~DelaySensorSlave() override;

    void prepare(InitSignal& signal) override;
    void start() override;
    void stop() override;
    void sample(const CanSlaveAppDataSig& message) const;

    // The sample of a message; false (with a trace line) for a message of another length than 4.
    static bool valueOf(const CanSlaveAppDataSig& message, uint32_t& value);

private:
    void send(uint8_t command) const;

    uint8_t group;
    int32_t proxyPid = -1;
};
