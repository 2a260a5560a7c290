#pragma once

#include "SigBase.h"

// Starts the network-management process: it registers with the router and asks for a node number.
//
// Threads: owned by one process at a time.
class VeltoStartSig : public SigBase
{
    TYPED_OBJECT(VeltoStartSig)

public:
    VeltoStartSig();
    ~VeltoStartSig() override;
};
