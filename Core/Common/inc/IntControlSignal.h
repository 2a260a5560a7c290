#pragma once

#include <cstdint>

#include "SigBase.h"

// Ends an interrupt-service process (an AppInt) that receives it. Only the thread that holds it touches it.
class IntControlSignal : public SigBase
{
    TYPED_OBJECT(IntControlSignal)

public:
    IntControlSignal(int32_t first, int32_t second);
    ~IntControlSignal() override;

    int32_t getFirst() const { return first; }
    int32_t getSecond() const { return second; }

private:
    int32_t first;
    int32_t second;
};
