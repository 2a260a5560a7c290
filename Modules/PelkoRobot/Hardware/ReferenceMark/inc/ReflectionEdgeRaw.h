#pragma once

#include <cstdint>

// One edge of the reflection sensor as it was recorded: the track's direction at that moment, whether
// reflection began or ended, and the motor positions in counts. A plain value.
struct ReflectionEdgeRaw
{
    int32_t direction = 0;  // -1 or +1, 0 before the track's direction was set
    uint8_t rising = 0;     // 1: reflection begins, 0: reflection ends
    int32_t thetaCounts = 0;
    int32_t yCounts = 0;
};
