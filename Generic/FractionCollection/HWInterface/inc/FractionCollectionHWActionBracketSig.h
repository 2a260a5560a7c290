#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

// An action bracket of the hardware side: declared, never made by the fraction collection. Only the thread that holds it touches it.
class FractionCollectionHWActionBracketSig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionCollectionHWActionBracketSig)

public:
    explicit FractionCollectionHWActionBracketSig(int32_t value);
    ~FractionCollectionHWActionBracketSig() override;

    int32_t first;
    int32_t second = 0;
};
