#pragma once

#include <cstdint>

#include "SigBase.h"

// A debug command to "HybridCanConnection": shut the connections down, or list them.
//
// Threads: owned by one process at a time.
class HybridCanDebugSig : public SigBase
{
    TYPED_OBJECT(HybridCanDebugSig)

public:
    static constexpr uint8_t COMMAND_SHUTDOWN = 0;
    static constexpr uint8_t COMMAND_LIST = 1;

    explicit HybridCanDebugSig(uint8_t command);
    ~HybridCanDebugSig() override;

    uint8_t GetCommand() const { return command; }

private:
    uint8_t command;
};
