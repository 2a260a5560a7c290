#pragma once

#include "SigBase.h"

// Starts the receive loop of a new LAN connection's receiver; to the LAN transport itself it says that a
// client is waiting to be accepted.
//
// Threads: owned by one process at a time.
class LanDummySig : public SigBase
{
    TYPED_OBJECT(LanDummySig)

public:
    LanDummySig();
    ~LanDummySig() override;
};
