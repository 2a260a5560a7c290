#pragma once

#include <cstdint>

#include "SigBase.h"

// Ends a periodic process (an AppTInt) that receives it. Only the thread that holds it touches it.
class TIntControlSignal : public SigBase
{
    TYPED_OBJECT(TIntControlSignal)

public:
    TIntControlSignal(int32_t first, int32_t second);
    ~TIntControlSignal() override;

    int32_t getFirst() const { return first; }
    int32_t getSecond() const { return second; }

private:
    int32_t first;
    int32_t second;
};
