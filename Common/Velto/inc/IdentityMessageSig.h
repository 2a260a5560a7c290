#pragma once

#include <cstdint>
#include <string>

#include "TransferBuffer.h"
#include "VeltoSig.h"

// IM: a node's identity on channel 7, sent as one transfer to all nodes: the type text, a 0 byte, the
// serial text and a 0 byte, with the sender's number in the node field.
//
// Threads: owned by one process at a time, as every transfer.
class IdentityMessageSig : public VeltoSig
{
    TYPED_OBJECT(IdentityMessageSig)

public:
    IdentityMessageSig();
    IdentityMessageSig(uint32_t node, const std::string& type, const std::string& serial);
    ~IdentityMessageSig() override;

    std::string ToString() const override;
    uint8_t GetOutboundData(uint8_t* destination, uint32_t count) override;
    uint8_t PutInboundData(const uint8_t* source, uint32_t count) override;
    VeltoSig* Duplicate() const override;

    // The texts up to the first 0 byte or the end of the payload.
    std::string GetTypeText() const;
    std::string GetSerialText() const;

private:
    // The text that starts at offset, up to a 0 byte or the length; offset past it for the next one.
    std::string TextAt(uint32_t& offset) const;

    TransferBuffer payload;
};
