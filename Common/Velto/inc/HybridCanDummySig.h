#pragma once

#include "SigBase.h"

// Starts the receive loop of a LAN connection's receive process.
//
// Threads: owned by one process at a time.
class HybridCanDummySig : public SigBase
{
    TYPED_OBJECT(HybridCanDummySig)

public:
    HybridCanDummySig();
    ~HybridCanDummySig() override;
};
