#pragma once

#include <cstdint>

#include "SigBase.h"

// Registers (command 0) or unregisters (1) a block whose EEPROM tags are on a slave board with the
// EEPROM tag driver proxy, naming the process that answers the block's EEPROM messages. Only the thread
// that holds it touches it.
class EETagDriverProxyRegSig : public SigBase
{
    TYPED_OBJECT(EETagDriverProxyRegSig)

public:
    static constexpr int32_t COMMAND_REGISTER = 0;
    static constexpr int32_t COMMAND_UNREGISTER = 1;

    EETagDriverProxyRegSig(int32_t block, int32_t slavePid, int32_t command);
    ~EETagDriverProxyRegSig() override;

    int32_t getBlock() const { return block; }
    int32_t getSlavePid() const { return slavePid; }
    int32_t getCommand() const { return command; }

private:
    int32_t block;
    int32_t slavePid;
    int32_t command;
};
