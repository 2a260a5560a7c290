#pragma once

#include <cstdint>

class CAVariant;

// A two-component value that a definition carries as a two-element array: element 0 is x (the column
// direction of a plate), element 1 is y (the row direction). A plain value.
struct ODF_Vector2D
{
    ODF_Vector2D() = default;
    ODF_Vector2D(double x, double y) : x(x), y(y) {}

    bool operator==(const ODF_Vector2D&) const = default;

    ODF_Vector2D Plus(double dx, double dy) const { return ODF_Vector2D(x + dx, y + dy); }
    ODF_Vector2D Minus(double dx, double dy) const { return ODF_Vector2D(x - dx, y - dy); }
    ODF_Vector2D Times(double s) const { return ODF_Vector2D(x * s, y * s); }
    ODF_Vector2D Scale(int32_t a, int32_t b) const { return ODF_Vector2D(a * x, b * y); }
    ODF_Vector2D Negate() const { return ODF_Vector2D(-x, -y); }
    // The vector turned by quarter turns: code 2 (-y, x), 3 (-x, -y), 4 (y, -x); any other code leaves
    // it as it is.
    static ODF_Vector2D RotateQuarter(const ODF_Vector2D& v, int32_t code);
    // The two-element array of floats (x, y).
    CAVariant ToVariant() const;

    double x = 0.0;
    double y = 0.0;
};
