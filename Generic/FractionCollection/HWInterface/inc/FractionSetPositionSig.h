#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

class FractionTrigger;

// A request to move to a position (tray, rack, unit, row, column) of the given use, with the needle mode
// and its offset (µm) and the volume already in the position (µl). Only the thread that holds it touches it.
class FractionSetPositionSig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionSetPositionSig)

public:
    FractionSetPositionSig(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t col, int32_t usedAs, FractionTrigger* trigger, int32_t needle, double actVolume, double runTime);
    ~FractionSetPositionSig() override;

    std::string toString() const override;

    int32_t tray;
    int32_t rack;
    int32_t unit;
    int32_t row;
    int32_t col;
    int32_t usedAs;
    int32_t needle;
    int32_t needleOffset = 0;
    double actVolume;
};
