#pragma once

#include <cstdint>

#include "SigBase.h"

// Registers (command 0) or unregisters (1) a block whose RF tags are on a slave board with the RF
// tag driver proxy, naming the process that answers the block's RF tag messages. Only the thread
// that holds it touches it.
class RFTagDriverProxyRegSig : public SigBase
{
    TYPED_OBJECT(RFTagDriverProxyRegSig)

public:
    static constexpr int32_t COMMAND_REGISTER = 0;
    static constexpr int32_t COMMAND_UNREGISTER = 1;

    RFTagDriverProxyRegSig(int32_t block, int32_t slavePid, int32_t command);
    ~RFTagDriverProxyRegSig() override;

    int32_t getBlock() const { return block; }
    int32_t getSlavePid() const { return slavePid; }
    int32_t getCommand() const { return command; }

private:
    int32_t block;
    int32_t slavePid;
    int32_t command;
};
