#pragma once

#include <cstdint>

#include "SigBase.h"

// Client data to and from the bus: a client sends it to its block's network-management process, which
// copies the payload into a transfer and returns the signal; an arriving transfer comes back to the
// client in one. Derived classes hold the payload (CopyInboundData, CopyOutboundData).
//
// Threads: owned by one process at a time (the client, then network management, then the client).
class VeltoClientDataSig : public SigBase
{
    TYPED_OBJECT(VeltoClientDataSig)

public:
    VeltoClientDataSig();
    ~VeltoClientDataSig() override;

    // Copies length payload bytes into the signal; this class keeps nothing.
    virtual void CopyInboundData(const uint8_t* bytes);
    // Copies the signal's length payload bytes to bytes; this class has none.
    virtual void CopyOutboundData(uint8_t* bytes);
    // Sends the signal to the client pid and answers true; false (the caller frees it) without one.
    virtual bool ReturnToClient();

    uint32_t channel;
    uint32_t node;
    uint32_t destination;
    uint16_t length;
    int32_t clientPid;
    uint32_t error;
};
