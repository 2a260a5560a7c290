#pragma once

#include <cstdint>

#include "SigBase.h"

// A debug-shell request to the LAN transport: list the connections, or shut them all down.
//
// Threads: owned by one process at a time.
class LanDebugSig : public SigBase
{
    TYPED_OBJECT(LanDebugSig)

public:
    static constexpr uint8_t SHUTDOWN_CONNECTIONS = 0;
    static constexpr uint8_t LIST_CONNECTIONS = 1;

    LanDebugSig();
    explicit LanDebugSig(uint8_t command);
    ~LanDebugSig() override;

    uint8_t getCommand() const { return command; }

private:
    uint8_t command = LIST_CONNECTIONS;
};
