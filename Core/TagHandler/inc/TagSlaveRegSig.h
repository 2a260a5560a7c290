#pragma once

#include <cstdint>

#include "SigBase.h"

// What the registrations with the RF and the EEPROM tag driver proxy carry: the block whose tags are on
// a slave board, the process that answers the block's tag messages there, and the command, register (0)
// or unregister (1). Not a signal of its own: each proxy's registration signal derives from it. Only
// the thread that holds it touches it.
class TagSlaveRegSig : public SigBase
{
public:
    static constexpr int32_t COMMAND_REGISTER = 0;
    static constexpr int32_t COMMAND_UNREGISTER = 1;

    int32_t getBlock() const { return block; }
    int32_t getSlavePid() const { return slavePid; }
    int32_t getCommand() const { return command; }

protected:
    TagSlaveRegSig(int32_t block, int32_t slavePid, int32_t command)
        : block(block), slavePid(slavePid), command(command)
    {
    }

private:
    int32_t block;
    int32_t slavePid;
    int32_t command;
};
