#pragma once

#include "Vector3.h"

#include <utility>

// The area a calibration covers: a rectangle in x and y (mm); z of its corners is that of the first
// point entered. Until a point is entered it is not valid and contains nothing. A plain value.
class CRESR
{
public:
    // The first point sets both corners and makes the range valid; later points widen it in x and y.
    void extend(const Vector3& point);
    // Extends by the point, by (x - a, y - c) and by (x + b, y + d).
    void extendWithMargins(const Vector3& point, double a, double b, double c, double d);
    // Nothing when other is not valid; a copy when this one is not; otherwise extends by other's corners.
    void merge(const CRESR& other);
    // Whether x and y of the point lie within the corners; false when not valid.
    bool contains(const Vector3& point) const;
    std::pair<Vector3, Vector3> corners() const { return {lo, hi}; }
    bool isValid() const { return valid; }

private:
    bool valid = false;
    Vector3 lo;
    Vector3 hi;
};
