#pragma once

#include <cstdint>

#include "SigBase.h"

// Asks the indicator process to blink the module's indicator, so that the module can be found.
//
// Threads: owned by one process at a time.
class BlinkSig : public SigBase
{
    TYPED_OBJECT(BlinkSig)

public:
    BlinkSig();
    ~BlinkSig() override;
};
