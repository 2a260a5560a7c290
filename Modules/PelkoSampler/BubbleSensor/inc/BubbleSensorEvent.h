#pragma once

#include "BSTPVMark.h"

#include <cstdint>
#include <string>

class CAVariant;

// One detected edge of a head: the mark of the sample at its crossing, its index in the head's count,
// its type and its height (level after minus level before, counts).
struct BubbleSensorEvent
{
    static constexpr int32_t CENTER = 1;
    static constexpr int32_t EDGE_FALLING = 2;
    static constexpr int32_t EDGE_RISING = 3;

    BSTPVMark mark;
    int32_t index = 0;
    int32_t type = 0;
    double height = 0;

    // "Center", "Edge falling", "Edge rising" or "Marker".
    static const char* typeName(int32_t type);
    std::string describe() const;
    // A record of texts: "Id", "Type", "Time", the valid volumes and "Height".
    CAVariant toVariant() const;
};
