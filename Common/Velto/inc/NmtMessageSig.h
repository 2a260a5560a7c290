#pragma once

#include <cstdint>
#include <string>

#include "VeltoSig.h"

// The base of the network-management messages on channel 0: one message each, whose payload is the
// message's own data bytes. The constructor builds the descriptor (the code in the node bits of an
// undirected message, the sender's number in those of an alive message); set-up changes nothing.
// The layouts share the unique id in data bytes 0-3 (big-endian) and the device attributes in bytes
// 4 (low) and 6 (high).
//
// Threads: owned by one process at a time, as every transfer.
class NmtMessageSig : public VeltoSig
{
    TYPED_OBJECT(NmtMessageSig)

public:
    // An undirected message with the code (length payload bytes).
    NmtMessageSig(uint32_t code, uint16_t length);
    ~NmtMessageSig() override;

    void SetUpInbound(const VeltoMessage& first) override;
    bool SetUpOutbound() override;
    uint8_t GetOutboundData(uint8_t* destination, uint32_t count) override;
    uint8_t PutInboundData(const uint8_t* source, uint32_t count) override;

    uint8_t GetByte(uint32_t index) const { return bytes[index & 7]; }
    uint32_t GetUniqueId() const { return GetValue32(0); }
    uint16_t GetAttributes() const { return static_cast<uint16_t>(bytes[6] << 8 | bytes[4]); }
    // Data bytes index to index + 3, big-endian.
    uint32_t GetValue32(uint32_t index) const;

protected:
    // Makes the message an alive message of node.
    void MakeDirected(uint32_t node);
    void SetByte(uint32_t index, uint32_t value) { bytes[index & 7] = static_cast<uint8_t>(value); }
    void SetValue32(uint32_t index, uint32_t value);
    // Unique id, attributes and byte 5: the layout of AM, NNR, NNA, NNW and LFW.
    void SetIdentity(uint32_t uniqueId, uint16_t attributes, uint32_t byte5);
    // "NMT   *  *  <name>  %08lX" followed by more.
    std::string IdText(const char* name, const std::string& more) const;

private:
    uint8_t bytes[8];
};
