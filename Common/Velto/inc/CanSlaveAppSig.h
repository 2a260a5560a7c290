#pragma once

#include <cstdint>
#include <memory>

#include "SigBase.h"
#include "VeltoClientDataSig.h"

// One application message of a CAN slave: a group byte, a command byte and up to 253 data bytes. Host
// applications send it to the CAN-slave proxy of their block, which puts it on the host-to-slave
// channel; messages from the slave come back as the same class on the slave-to-host channel.
//
// Threads: owned by one process at a time; the data buffer goes with the signal.
class CanSlaveAppDataSig : public VeltoClientDataSig
{
    TYPED_OBJECT(CanSlaveAppDataSig)

public:
    static constexpr uint32_t HOST_TO_SLAVE_CHANNEL = 2;
    static constexpr uint32_t SLAVE_TO_HOST_CHANNEL = 5;
    static constexpr uint8_t MAX_DATA_LENGTH = 253;

    CanSlaveAppDataSig();
    // Takes ownership of data (new[]); a length above 253 is reported and the data dropped.
    CanSlaveAppDataSig(uint8_t group, uint8_t command, uint8_t* data, uint8_t length);
    ~CanSlaveAppDataSig() override;

    uint8_t getGroup() const { return group; }
    uint8_t getCommand() const { return command; }
    uint8_t getDataLength() const { return dataLength; }
    // Copies at most maximum data bytes to destination and answers the count.
    uint8_t copyData(uint8_t* destination, uint8_t maximum) const;
    // Hands the buffer (new[]) to the caller; the signal keeps no data.
    uint8_t* takeData();
    // Makes the signal carry a new message to the slave: group, command and a copy of count bytes (at
    // most 253, else reported and none kept), in the buffer it holds where that has room, so that a
    // signal sent again and again takes no allocation.
    void refill(uint8_t group, uint8_t command, const uint8_t* bytes, uint8_t count);

    void CopyOutboundData(uint8_t* bytes) override;
    // Takes a received payload of length bytes; one longer than group, command and 253 data bytes is
    // dropped with a trace line.
    void CopyInboundData(const uint8_t* bytes) override;

    // Sends signal to pid and waits at most timeoutMs (-1: no limit) for the next CanSlaveAppDataSig of
    // the caller's queue, other signals staying queued; null on time-out. A point where the caller may be
    // ended.
    static CanSlaveAppDataSig* sendAndWaitReply(CanSlaveAppDataSig* signal, int32_t pid, int32_t timeoutMs);

private:
    uint8_t group;
    uint8_t command;
    uint8_t dataLength;
    // The bytes the buffer has room for.
    uint8_t capacity = 0;
    std::unique_ptr<uint8_t[]> data;
};

// Registers the client process of one group with the CAN-slave proxy.
//
// Threads: owned by one process at a time.
class CanSlaveAppRegSig : public SigBase
{
    TYPED_OBJECT(CanSlaveAppRegSig)

public:
    CanSlaveAppRegSig();
    CanSlaveAppRegSig(int32_t pid, uint8_t group);
    ~CanSlaveAppRegSig() override;

    int32_t getPid() const { return pid; }
    uint8_t getGroup() const { return group; }

private:
    uint8_t group;
    int32_t pid;
};

// Tells a registered client that its slave is connected.
//
// Threads: owned by one process at a time.
class CanSlaveAppConSig : public SigBase
{
    TYPED_OBJECT(CanSlaveAppConSig)

public:
    CanSlaveAppConSig();
    ~CanSlaveAppConSig() override;
};
