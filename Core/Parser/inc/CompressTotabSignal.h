#pragma once

#include "CompressBaseSignal.h"

// A request to the Parser to compress the carried command; it comes back with the bytes set.
class CompressTotabSignal : public CompressBaseSignal
{
    TYPED_OBJECT(CompressTotabSignal)

public:
    explicit CompressTotabSignal(TotabSignal* totab);
    ~CompressTotabSignal() override;
};
