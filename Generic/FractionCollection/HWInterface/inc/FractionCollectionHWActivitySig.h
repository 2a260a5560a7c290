#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

// A request of the cluster to switch this collector active (2), inactive without flow (0) or inactive
// with the flow still passing (1). Only the thread that holds it touches it.
class FractionCollectionHWActivitySig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionCollectionHWActivitySig)

public:
    FractionCollectionHWActivitySig(int32_t activity, double runTime);
    ~FractionCollectionHWActivitySig() override;

    int32_t activity;
};
