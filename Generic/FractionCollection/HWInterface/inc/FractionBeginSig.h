#pragma once

#include <cstdint>

#include "ODF_LocationAddress.h"
#include "FractionCollectionHWIFSig.h"

class FractionTrigger;

// A request to begin a fraction at the device's current position: the flow in use, the needle mode and
// its offset (µm), and the collecting state of the fraction. Only the thread that holds it touches it.
class FractionBeginSig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionBeginSig)

public:
    FractionBeginSig(double flow, int32_t needle, int32_t collectingState, FractionTrigger* trigger, double runTime);
    ~FractionBeginSig() override;

    ODF_LocationAddress position;
    double flow;
    int32_t needleOffset = 0;
    int32_t needle;
    int32_t collectingState;
};
