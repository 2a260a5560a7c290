/*
 * Talks to the bus slave through the proxy, whose pid prepare looks up; start and stop send their
 * commands to it, so prepare has to come first. Streamed messages are decoded by valueOf and sent
 * on as samples.
 */
#include "DelaySensorSlave.h"

#include "CanSlaveAppSig.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "TraceForced.h"

namespace
{
constexpr uint8_t SAMPLE_LENGTH = 4;
}  // namespace

DelaySensorSlave::DelaySensorSlave(uint8_t group, uint32_t samplesPerValue)
    : DelaySensorImpl(samplesPerValue), group(group)
{
}

DelaySensorSlave::~DelaySensorSlave() = default;

void DelaySensorSlave::prepare(InitSignal& signal)
{
    DelaySensorImpl::prepare(signal);
    proxyPid = signal.getPid("CanSlaveProxy");
    OSUtil::Send(new CanSlaveAppRegSig(signal.getPid("DelaySensor"), group), proxyPid);
}

void DelaySensorSlave::start()
{
    DelaySensorImpl::start();
    send(COMMAND_STREAM_ON);
}

void DelaySensorSlave::stop()
{
    send(COMMAND_STREAM_OFF);
    DelaySensorImpl::stop();
}

void DelaySensorSlave::send(uint8_t command) const
{
    OSUtil::Send(new CanSlaveAppDataSig(group, command, nullptr, 0), proxyPid);
}

bool DelaySensorSlave::valueOf(const CanSlaveAppDataSig& message, uint32_t& value)
{
    // The spare fifth byte lets an overlong message show a count other than 4 instead of passing
    // as a cut-off sample.
    uint8_t bytes[SAMPLE_LENGTH + 1] = {};
    // The message comes over the bus: a wrong length is reported and the message dropped.
    if (message.copyData(bytes, sizeof bytes) != SAMPLE_LENGTH)
    {
        TRACE_FORCE_STREAM("DelaySensor, invalid data!");
        return false;
    }
    // The bytes 00 00 4d bc give 0x4dbc = 19900.
    value = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    return true;
}

void DelaySensorSlave::sample(const CanSlaveAppDataSig& message) const
{
    uint32_t value = 0;
    if (valueOf(message, value))
        sendSample(value);
}
