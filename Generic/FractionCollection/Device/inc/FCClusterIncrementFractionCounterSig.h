#pragma once

#include <cstdint>

#include "SigBase.h"

// The fraction counter that a collector of the cluster takes over. Sent to its own fraction-collection
// process only. Only the thread that holds it touches it.
class FCClusterIncrementFractionCounterSig : public SigBase
{
    TYPED_OBJECT(FCClusterIncrementFractionCounterSig)

public:
    explicit FCClusterIncrementFractionCounterSig(int32_t fractionCounter);
    ~FCClusterIncrementFractionCounterSig() override;

    int32_t getFractionCounter() const { return fractionCounter; }

private:
    int32_t fractionCounter;
};
