#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

class FractionTrigger;

// A request to end the open fraction: closeValve 0 leaves the valve open for a fraction that follows at
// once; sendAlways makes the queue send it without an open fraction (a valve switch outside a fraction);
// beginRecovery hands the start of recovery collection back when the end is acknowledged. Only the thread that holds it touches it.
class FractionEndSig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionEndSig)

public:
    FractionEndSig(uint8_t closeValve, uint8_t beginRecovery, int32_t collectingState, FractionTrigger* trigger, double runTime);
    ~FractionEndSig() override;

    uint8_t closeValve;
    uint8_t sendAlways = 0;
    uint8_t beginRecovery;
    int32_t collectingState;
};
