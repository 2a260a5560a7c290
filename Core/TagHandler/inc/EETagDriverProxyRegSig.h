#pragma once

#include "TagSlaveRegSig.h"

// Registers (command 0) or unregisters (1) a block whose EEPROM tags are on a slave board with the
// EEPROM tag driver proxy, naming the process that answers the block's EEPROM messages.
class EETagDriverProxyRegSig : public TagSlaveRegSig
{
    TYPED_OBJECT(EETagDriverProxyRegSig)

public:
    EETagDriverProxyRegSig(int32_t block, int32_t slavePid, int32_t command);
    ~EETagDriverProxyRegSig() override;
};
