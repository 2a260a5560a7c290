#pragma once

#include <cstdint>

#include "SigBase.h"

// A tick word for the raw-data processes (every sender passes 1). Like every raw-data signal it
// travels as an object within the module; a copy through the stream carries the signal header alone.
// Only the thread that holds it touches it: its maker until it is sent, then its receiver.
class RawDataTickSignal : public SigBase
{
    TYPED_OBJECT(RawDataTickSignal)

public:
    explicit RawDataTickSignal(int32_t tick = 1);

    int32_t GetTick() const { return tick; }

private:
    int32_t tick;
};
