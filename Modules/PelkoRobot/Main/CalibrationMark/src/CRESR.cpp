/*
 * Grows a range over X and Y from points; Z stays that of the first point and plays no part in
 * contains.
 */
#include "CRESR.h"

#include <algorithm>

void CRESR::extend(const Vector3& point)
{
    if (!valid)
    {
        lo = hi = point;
        valid = true;
        return;
    }
    lo.X = std::min(lo.X, point.X);
    lo.Y = std::min(lo.Y, point.Y);
    hi.X = std::max(hi.X, point.X);
    hi.Y = std::max(hi.Y, point.Y);
}

void CRESR::extendWithMargins(const Vector3& point, double a, double b, double c, double d)
{
    extend(point);
    // a and b widen X, c and d widen Y, downward and upward.
    extend(Vector3(point.X - a, point.Y - c, point.Z));
    extend(Vector3(point.X + b, point.Y + d, point.Z));
}

void CRESR::merge(const CRESR& other)
{
    // An empty range has no meaningful corners, so merging its lo and hi would add false points.
    if (!other.valid)
    {
        return;
    }
    if (!valid)
    {
        *this = other;
        return;
    }
    extend(other.lo);
    extend(other.hi);
}

bool CRESR::contains(const Vector3& point) const
{
    return valid && lo.X <= point.X && point.X <= hi.X && lo.Y <= point.Y && point.Y <= hi.Y;
}
