#pragma once

class CAVariant;

// A two-component value that a definition carries as a two-element array. A plain value.
struct ODF_Vector2D
{
    double x = 0.0;
    double y = 0.0;

    bool operator==(const ODF_Vector2D&) const = default;
    // The two-element array of floats (x, y).
    CAVariant ToVariant() const;
};
