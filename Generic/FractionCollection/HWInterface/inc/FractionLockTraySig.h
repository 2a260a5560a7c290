#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

class FractionTrigger;

// A request to lock (1) or unlock (0) a tray. Only the thread that holds it touches it.
class FractionLockTraySig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionLockTraySig)

public:
    FractionLockTraySig(int32_t lock, int32_t tray, int32_t rack, int32_t unit, FractionTrigger* trigger, double runTime);
    ~FractionLockTraySig() override;

    std::string toString() const override;

    int32_t tray;
    int32_t rack;
    int32_t unit;
    int32_t lock;
};
