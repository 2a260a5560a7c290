#pragma once

#include "SigBase.h"

// Tells the command handler that its core is being taken down: the command units that the core serves
// for controllers of other nodes are closed, and each controller's node is told so.
//
// Threads: owned by one process at a time.
class TakenDownSig : public SigBase
{
    TYPED_OBJECT(TakenDownSig)

public:
    TakenDownSig();
    ~TakenDownSig() override;
};
