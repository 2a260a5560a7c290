#pragma once

#include <cstdint>

class CAVariant;

// A two-component integer value that a definition carries as a two-element array (counts and first
// numbers of a plate grid's columns and rows): element 0 is x, element 1 is y. A plain value.
struct ODF_Vector2I
{
    ODF_Vector2I() = default;
    ODF_Vector2I(int32_t x, int32_t y) : x(x), y(y) {}

    bool operator==(const ODF_Vector2I&) const = default;

    ODF_Vector2I Plus(int32_t dx, int32_t dy) const { return ODF_Vector2I(x + dx, y + dy); }
    ODF_Vector2I Minus(int32_t dx, int32_t dy) const { return ODF_Vector2I(x - dx, y - dy); }
    ODF_Vector2I Negate() const { return ODF_Vector2I(-x, -y); }
    // The two-element array of ints (x, y).
    CAVariant ToVariant() const;

    int32_t x = 0;
    int32_t y = 0;
};
