#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

// The position the module's automation device reached; the fraction collection does not read it. Only the thread that holds it touches it.
class FractionCollectionHWPositionChanged : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionCollectionHWPositionChanged)

public:
    FractionCollectionHWPositionChanged(int32_t first, int32_t second, int32_t third, int32_t fourth, int32_t fifth);
    ~FractionCollectionHWPositionChanged() override;

    int32_t values[5];
};
