#include "CanSlaveAppSig.h"

#include <algorithm>
#include <cstring>

#include "Assertion.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "Trace.h"
#include "TraceScope.h"

TYPED_OBJECT_DEFINE(CanSlaveAppDataSig, VeltoClientDataSig, SignalType::KIND_SIGNAL, "CanSlaveAppDataSig")
TYPED_OBJECT_DEFINE(CanSlaveAppRegSig, SigBase, SignalType::KIND_SIGNAL, "CanSlaveAppRegSig")
TYPED_OBJECT_DEFINE(CanSlaveAppConSig, SigBase, SignalType::KIND_SIGNAL, "CanSlaveAppConSig")

namespace
{
TraceScope appSigScope("CanSlaveAppSig");

// Group and command before the data bytes.
constexpr uint16_t HEADER_LENGTH = 2;
} // namespace

CanSlaveAppDataSig::CanSlaveAppDataSig() : group(0), command(0), dataLength(0)
{
    channel = HOST_TO_SLAVE_CHANNEL;
    length = HEADER_LENGTH;
}

CanSlaveAppDataSig::CanSlaveAppDataSig(uint8_t group, uint8_t command, uint8_t* bytes, uint8_t count)
    : group(group), command(command), dataLength(count), capacity(count), data(bytes)
{
    channel = HOST_TO_SLAVE_CHANNEL;
    if (count > MAX_DATA_LENGTH)
    {
        PANIC("Create Sig: data length too big");
        data.reset();
        dataLength = 0;
        capacity = 0;
    }
    length = static_cast<uint16_t>(dataLength + HEADER_LENGTH);
}

CanSlaveAppDataSig::~CanSlaveAppDataSig() = default;

uint8_t CanSlaveAppDataSig::copyData(uint8_t* destination, uint8_t maximum) const
{
    const uint8_t count = std::min(dataLength, maximum);
    if (count > 0)
        std::memcpy(destination, data.get(), count);
    return count;
}

uint8_t* CanSlaveAppDataSig::takeData()
{
    dataLength = 0;
    capacity = 0;
    length = HEADER_LENGTH;
    return data.release();
}

void CanSlaveAppDataSig::refill(uint8_t newGroup, uint8_t newCommand, const uint8_t* bytes, uint8_t count)
{
    group = newGroup;
    command = newCommand;
    channel = HOST_TO_SLAVE_CHANNEL;
    error = 0;
    dataLength = 0;
    if (count > MAX_DATA_LENGTH)
        PANIC("Create Sig: data length too big");
    else if (count > 0)
    {
        if (count > capacity)
        {
            data = std::make_unique<uint8_t[]>(count);
            capacity = count;
        }
        std::memcpy(data.get(), bytes, count);
        dataLength = count;
    }
    length = static_cast<uint16_t>(dataLength + HEADER_LENGTH);
}

void CanSlaveAppDataSig::CopyOutboundData(uint8_t* bytes)
{
    if (length < HEADER_LENGTH)
        return;
    bytes[0] = group;
    bytes[1] = command;
    if (dataLength > 0)
        std::memcpy(bytes + HEADER_LENGTH, data.get(), dataLength);
}

void CanSlaveAppDataSig::CopyInboundData(const uint8_t* bytes)
{
    if (length < HEADER_LENGTH)
        return;
    if (length > HEADER_LENGTH + 0xFF - HEADER_LENGTH)
    {
        // The length byte cannot hold it: drop the payload rather than keep a part of it.
        TRACE_STREAM(appSigScope, 1, "CanSlaveAppDataSig: payload of " << length << " bytes dropped");
        length = HEADER_LENGTH;
        return;
    }
    group = bytes[0];
    command = bytes[1];
    dataLength = static_cast<uint8_t>(length - HEADER_LENGTH);
    data.reset(new uint8_t[dataLength > 0 ? dataLength : 1]);
    capacity = dataLength;
    if (dataLength > 0)
        std::memcpy(data.get(), bytes + HEADER_LENGTH, dataLength);
}

CanSlaveAppDataSig* CanSlaveAppDataSig::sendAndWaitReply(CanSlaveAppDataSig* signal, int32_t pid, int32_t timeoutMs)
{
    signal->Send(pid);
    return ReceiveSignal<CanSlaveAppDataSig>(timeoutMs).release();
}

CanSlaveAppRegSig::CanSlaveAppRegSig() : group(0), pid(-1) {}

CanSlaveAppRegSig::CanSlaveAppRegSig(int32_t pid, uint8_t group) : group(group), pid(pid) {}

CanSlaveAppRegSig::~CanSlaveAppRegSig() = default;

CanSlaveAppConSig::CanSlaveAppConSig() = default;

CanSlaveAppConSig::~CanSlaveAppConSig() = default;
