#pragma once

#include <cstdint>
#include "TransferBuffer.h"
#include "VeltoSig.h"

// A transfer of application data: the payload in an owned buffer of length bytes, read and written
// from a position that moves with each piece. Inbound transfers on channels other than 0 and 7 arrive
// in it; network management and the router build it for outbound client data.
//
// Threads: owned by one process at a time, as every transfer.
class VeltoRouterDataSig : public VeltoSig
{
    TYPED_OBJECT(VeltoRouterDataSig)

public:
    VeltoRouterDataSig();
    // An outbound transfer with a copy of length bytes of payload.
    VeltoRouterDataSig(uint32_t channel, uint32_t node, uint32_t destination, const uint8_t* payload, uint16_t length);
    ~VeltoRouterDataSig() override;

    std::string ToString() const override;
    uint8_t GetOutboundData(uint8_t* destination, uint32_t count) override;
    uint8_t PutInboundData(const uint8_t* source, uint32_t count) override;
    VeltoSig* Duplicate() const override;

    // Takes ownership of a buffer of at least length bytes; the position stays.
    void SetBuffer(uint8_t* bytes);
    // The buffer (none before the first inbound piece); the signal keeps it.
    uint8_t* GetBuffer() const { return buffer.Get(); }

private:
    TransferBuffer buffer;
};
