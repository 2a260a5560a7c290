#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"
#include "VeltoMessage.h"

// One answer message between the receive and the transmit process: inbound (an answer for one of this node's outbound transfers) or outbound (an answer this node must send).
//
// Threads: owned by one process at a time.
class VeltoAcknowledgeSig : public SigBase
{
    TYPED_OBJECT(VeltoAcknowledgeSig)

public:
    VeltoAcknowledgeSig();
    VeltoAcknowledgeSig(const VeltoMessage& message, bool inbound);
    ~VeltoAcknowledgeSig() override;

    const VeltoMessage& GetMessage() const { return message; }
    bool IsInbound() const { return inbound != 0; }

private:
    VeltoMessage message;
    uint32_t inbound;
};
