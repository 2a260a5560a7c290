#pragma once

#include <cstdint>

class TracePointBase;

// One numbered TP signal of a trace-signal probe: every tick its accumulator grows by step; once it
// reaches interval (ticks) the assigned trace point, if any, is sampled and it starts again from 0.
// While nothing is assigned the ticks are not walked: the probe adds their steps when a point is
// assigned again, from the tick count idleSince on.
struct TraceSignalSlot
{
    int32_t interval = 1;
    int32_t step = 1;
    int32_t accumulator = 0;
    // Not owned; none: nothing assigned.
    TracePointBase* tracePoint = nullptr;
    // The probe's tick count when the slot last had nothing assigned.
    uint64_t idleSince = 0;
};
