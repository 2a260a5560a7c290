#pragma once

#include "SigBase.h"

// Asks a valve for its valve information: the sender receives every RotaryValveInfoSig from then on.
//
// Threads: owned by one process at a time.
class RotaryValveClientRegSig : public SigBase
{
    TYPED_OBJECT(RotaryValveClientRegSig)

public:
    RotaryValveClientRegSig();
    ~RotaryValveClientRegSig() override;
};
