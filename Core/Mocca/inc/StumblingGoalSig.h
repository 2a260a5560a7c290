#pragma once

#include <cstdint>

#include "SigBase.h"

// A run-time goal (hundredths of a second) for the source of run time, the run timer or a volume source,
// which keeps one goal and returns it with its own time when its count reaches it; a goal at
// RunTimer::INFINITE only withdraws the kept one.
class StumblingGoalSig : public SigBase
{
    TYPED_OBJECT(StumblingGoalSig)

public:
    explicit StumblingGoalSig(uint32_t time);

    uint32_t getTime() const { return time; }
    bool isInfinite() const { return infinite != 0; }

private:
    uint32_t time;
    uint8_t infinite;
};
