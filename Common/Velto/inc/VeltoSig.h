#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"
#include "VeltoMessage.h"

// One transfer of the bus (a single message or a segmented block, to one node or to all) with its own
// state machine: which kind serves which length and destination, which message comes next, which
// answer each message needs, and when the transfer is complete. The payload is moved in and out by
// derived classes (GetOutboundData, PutInboundData).
//
// Outbound: SetUpOutbound, then GetMessage whenever the transfer may progress and HandleAnswer for each
// answer, until IsComplete. Inbound: SetUpInbound with the first message, then PutMessage with it and
// every following message, sending each answer returned, until IsComplete.
//
// Threads: a transfer belongs to one process at a time (the one that holds the signal); it has no lock.
class VeltoSig : public SigBase
{
    TYPED_OBJECT(VeltoSig)

public:
    // Transfer kinds.
    static constexpr uint32_t KIND_SINGLE_ALL = 0;
    static constexpr uint32_t KIND_SINGLE_ONE = 1;
    static constexpr uint32_t KIND_BLOCK_ALL = 2;
    static constexpr uint32_t KIND_BLOCK_ONE = 3;
    static constexpr uint32_t KIND_ACKED_BLOCK = 4;
    static constexpr uint32_t KIND_UNACKED_BLOCK = 5;

    // States.
    static constexpr uint32_t STATE_READY = 0;
    static constexpr uint32_t STATE_WAIT_S_ACK = 128;
    static constexpr uint32_t STATE_WAIT_ACCEPT = 129;
    static constexpr uint32_t STATE_RUNNING = 130;
    static constexpr uint32_t STATE_WAIT_B_ACK = 131;
    static constexpr uint32_t STATE_COMPLETE = 132;
    static constexpr uint32_t STATE_ACKED_MORE = 133;
    static constexpr uint32_t STATE_ACKED_LAST = 134;
    static constexpr uint32_t STATE_ACKED_NEXT = 135;

    // Longest payload of a kind that carries its length in 8 bits.
    static constexpr uint32_t MAX_SHORT_LENGTH = 255;

    VeltoSig();
    ~VeltoSig() override;

    virtual std::string ToString() const;
    virtual void SetUpInbound(const VeltoMessage& first);
    // False (with error 141) for a transfer from a node without number.
    virtual bool SetUpOutbound();
    // Copies up to count payload bytes to destination; answers the number copied.
    virtual uint8_t GetOutboundData(uint8_t* destination, uint32_t count);
    // Takes up to count payload bytes from source; answers the number taken.
    virtual uint8_t PutInboundData(const uint8_t* source, uint32_t count);
    // A new signal of the same class with the same transfer data; none for this class.
    virtual VeltoSig* Duplicate() const;

    // The message to send next, or none when nothing may be sent now. It lives in the signal.
    const VeltoMessage* GetMessage();
    // Feeds one received message; answers the answer to send back, or none. It lives in the signal.
    const VeltoMessage* PutMessage(const VeltoMessage& message);
    // Applies the type and data byte 1 of an answer from the receiver.
    void HandleAnswer(uint32_t type, uint32_t value);

    bool IsComplete() const { return state == STATE_COMPLETE; }
    void SetError(uint32_t code);
    uint32_t GetError() const { return error; }
    uint32_t GetKind() const { return kind; }
    uint32_t GetState() const { return state; }
    uint16_t GetCount() const { return count; }

    uint32_t GetChannel() const { return channel; }
    void SetChannel(uint32_t value) { channel = value; }
    uint32_t GetNode() const { return node; }
    void SetNode(uint32_t value) { node = value; }
    uint32_t GetDestination() const { return destination; }
    void SetDestination(uint32_t value) { destination = value; }
    uint16_t GetLength() const { return length; }
    void SetLength(uint16_t value) { length = value; }
    const VeltoMessage& Message() const { return message; }

protected:
    // The short name of a channel in the text form ("NMT", "SYC", ... "0x0f").
    static const char* ChannelName(uint32_t channel);
    // The message a derived class builds itself (network-management messages).
    VeltoMessage& OwnMessage() { return message; }
    // Copies the transfer fields (not the state) of another transfer.
    void CopyTransferFields(const VeltoSig& other);

private:
    // Clears the data bytes and copies n payload bytes into them from data byte first on; the count is
    // advanced when asked.
    uint8_t CopyOut(uint32_t first, uint32_t n, bool advance);
    uint8_t TakeIn(const VeltoMessage& message, uint32_t first, uint32_t n);
    uint32_t Rest() const { return length > count ? length - count : 0; }
    const VeltoMessage* Answer(uint32_t type, uint32_t value);
    void RequireState(uint32_t required, const char* text) const;
    const VeltoMessage* PutBlockStart(const VeltoMessage& received, bool toOne);

    uint32_t channel;
    uint32_t node;
    uint32_t destination;
    uint16_t length;
    uint32_t kind;
    VeltoMessage message;
    uint32_t state;
    uint32_t error;
    uint16_t count;
};
