#pragma once

#include <cstdint>

#include "SigBase.h"

// From the receive process of a LAN connection to "HybridCanConnection": the connection has ended (the
// last receive ended with the error number, 0 when the client closed).
//
// Threads: owned by one process at a time.
class HybridCanCloseSig : public SigBase
{
    TYPED_OBJECT(HybridCanCloseSig)

public:
    HybridCanCloseSig(int32_t socket, uint8_t slot, int32_t error);
    ~HybridCanCloseSig() override;

    int32_t GetSocket() const { return socket; }
    uint8_t GetSlot() const { return slot; }
    int32_t GetError() const { return error; }

private:
    int32_t socket;
    uint8_t slot;
    int32_t error;
};
