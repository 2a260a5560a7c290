#pragma once

#include <cstdint>

#include "SigBase.h"

// Closes the connection of rsid, or reports that it was closed: reason 0 when the peer closed it, 11
// when the peer's module left the bus, else what the peer module sent. Only the process that holds it
// touches it.
class DisconnectSig : public SigBase
{
    TYPED_OBJECT(DisconnectSig)

public:
    explicit DisconnectSig(uint16_t rsid);

    uint16_t rsid;
    uint32_t reason = 0;
};
