/*
 * Scales speeds and accelerations between um per second and counts per millisecond; speedToCounts
 * is the one conversion that rounds.
 */
#include "LinearAxisConversions.h"

#include <cmath>

namespace LinearAxisConversions
{
double speedToCounts(double countsPerUm, double speed)
{
    // Half a count is added before the floor: 1000 um/s at 1.6384 counts per um is 1.6384 and
    // gives 2.
    return speed > 0 ? std::floor(countsPerUm * speed / 1000.0 + 0.5) : -1.0;
}

double countsToSpeed(double countsPerUm, double counts)
{
    return counts > 0 ? counts * 1000.0 / countsPerUm : -1.0;
}

double accToCounts(double countsPerUm, double acc)
{
    return acc > 0 ? countsPerUm * acc / 1000000.0 : -1.0;
}

double countsToAcc(double countsPerUm, double counts)
{
    return counts > 0 ? counts * 1000000.0 / countsPerUm : -1.0;
}
}  // namespace LinearAxisConversions
