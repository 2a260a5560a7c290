#pragma once

#include "ODF_Vector2D.h"

#include <cstdint>

// One grid of a plate definition: the part of its geometry that the bed's vessels and locations use.
// A plain value.
struct ODF_PlateGrid
{
    // The grid's index within its plate and its grid type.
    int32_t gridIndex = 0;
    int32_t gridType = 1;
    double depth = 0.0;
    double volume = 0.0;
    // Inner diameter in x and y; the first component is the vessel's diameter.
    ODF_Vector2D diameter;
    double gridHeight = 0.0;
};
