#pragma once

#include <cstdint>

#include "SigBase.h"

// A LAN connection's receiver tells the LAN transport that its connection has ended.
//
// Threads: owned by one process at a time.
class LanCloseSig : public SigBase
{
    TYPED_OBJECT(LanCloseSig)

public:
    LanCloseSig();
    LanCloseSig(int32_t socket, uint8_t slot, int32_t error);
    ~LanCloseSig() override;

    int32_t getSocket() const { return socket; }
    uint8_t getSlot() const { return slot; }
    int32_t getError() const { return error; }

private:
    int32_t socket = -1;
    uint8_t slot = 0;
    int32_t error = 0;
};
