#pragma once

#include "SigBase.h"

// Sent once by the bus start-up to the receive process, so that it enters its receive loop.
//
// Threads: owned by one process at a time.
class VeltoDummySig : public SigBase
{
    TYPED_OBJECT(VeltoDummySig)

public:
    VeltoDummySig();
    ~VeltoDummySig() override;
};
