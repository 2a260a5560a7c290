#pragma once

#include "TagSlaveRegSig.h"

// Registers (command 0) or unregisters (1) a block whose RF tags are on a slave board with the RF
// tag driver proxy, naming the process that answers the block's RF tag messages.
class RFTagDriverProxyRegSig : public TagSlaveRegSig
{
    TYPED_OBJECT(RFTagDriverProxyRegSig)

public:
    RFTagDriverProxyRegSig(int32_t block, int32_t slavePid, int32_t command);
    ~RFTagDriverProxyRegSig() override;
};
