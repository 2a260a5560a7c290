#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

// The hardware side's readiness: ready 1 means it accepts requests. Only the thread that holds it touches it.
class FractionCollectionHWReadySig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionCollectionHWReadySig)

public:
    explicit FractionCollectionHWReadySig(int32_t ready);
    ~FractionCollectionHWReadySig() override;

    int32_t ready;
};
