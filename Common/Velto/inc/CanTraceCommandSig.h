#pragma once

#include <cstdint>

#include "SigBase.h"

// A command of the debug shell to the bus-trace process: on, fast (recording), only (exclusive), off,
// next file, rewind the file numbers.
//
// Threads: owned by one process at a time.
class CanTraceCommandSig : public SigBase
{
    TYPED_OBJECT(CanTraceCommandSig)

public:
    static constexpr uint32_t ON = 0;
    static constexpr uint32_t FAST = 1;
    static constexpr uint32_t ONLY = 2;
    static constexpr uint32_t OFF = 3;
    static constexpr uint32_t NEXT = 4;
    static constexpr uint32_t REWIND = 5;

    CanTraceCommandSig();
    explicit CanTraceCommandSig(uint32_t command);
    ~CanTraceCommandSig() override;

    uint32_t GetCommand() const { return command; }

private:
    uint32_t command;
};
