#pragma once

#include "NmtMessageSig.h"

// One raw bus message as a LAN client sent it, or as it goes to the LAN client: the message stays as
// it is (descriptor and eight data bytes), whatever channel or node it names.
//
// Threads: owned by one process at a time, as every transfer.
class HybridCanSig : public NmtMessageSig
{
    TYPED_OBJECT(HybridCanSig)

public:
    // The node field of the raw message.
    static constexpr uint32_t NODE_FIELD = 13;

    HybridCanSig();
    explicit HybridCanSig(const VeltoMessage& message);
    ~HybridCanSig() override;
};
