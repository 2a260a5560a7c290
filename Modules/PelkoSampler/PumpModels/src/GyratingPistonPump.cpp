/*
 * Turns motor counts into an angle, the angle into a volume along a raised-cosine curve, and back
 * again. Whole turns are split off with floor first, so that only the rest within one turn goes
 * through cos or acos, and negative positions work too. The conversions rely on the parameters and
 * direction sign that setParams has stored.
 */
#include "GyratingPistonPump.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
constexpr double ANGLE_2_DEG = 0.03490658503988659;
constexpr double ANGLE_178_DEG = 3.106686068549907;
}  // namespace

GyratingPistonPump::GyratingPistonPump() : VolumeModel("GyratingPistonPump") {}

void GyratingPistonPump::setParams(const VolumeModelParams& newParams)
{
    VolumeModel::setParams(newParams);
    // Must follow the base call, which overwrites params with the caller's flag.
    params.requiresIndex = true;
    volumePerTurn = params.volumePerTurn;
    amplitude = volumePerTurn * 0.5;
}

double GyratingPistonPump::angleOfPosition(int position) const
{
    return static_cast<double>(position) * directionSign / params.positionCountsPerTurn * TWO_PI;
}

double GyratingPistonPump::volumeAtPosition(int position, bool side) const
{
    return volumeAtAngle(angleOfPosition(position), side);
}

double GyratingPistonPump::volumeAtAngle(double angle, bool side) const
{
    const double t = params.phase + angle;
    const double turns = std::floor(t / TWO_PI);
    // For position -1000 at 4000 counts per turn, counting forward with phase 0, t is -pi/2, turns
    // -1 and u 3 pi/2; with side false and 100 per turn this gives -100 + 50 = -50.
    const double u = t - turns * TWO_PI;
    double f;
    if (side)
        f = u < PI ? (1 - std::cos(u)) * amplitude : volumePerTurn;
    else
        f = u < PI ? 0 : (1 + std::cos(u)) * amplitude;
    return turns * volumePerTurn + f;
}

int GyratingPistonPump::positionForVolume(double volume, bool side) const
{
    if (!(volumePerTurn > 0) || !std::isfinite(volume))
        return 0;
    const double turns = std::floor(volume / volumePerTurn);
    // Rounding of the division may leave the rest just outside one turn; acos of an argument outside
    // [-1, 1] would be NaN.
    const double rest = std::clamp(volume - turns * volumePerTurn, 0.0, volumePerTurn);
    const double cosine = std::clamp(1 - rest / amplitude, -1.0, 1.0);
    // Volume 150 at 100 per turn with side false and phase 0: one turn, rest 50, cosine 0, so pi/2
    // + 2 pi + pi, which is 1.75 turns or 7000 counts at 4000 per turn.
    const double angle = std::acos(cosine) + turns * TWO_PI + (side ? 0 : PI) - params.phase;
    return toCounts(angle / TWO_PI * params.positionCountsPerTurn) * directionSign;
}

void GyratingPistonPump::deadZone(int position, int turnOffset, int& first, int& second, bool halfTurn) const
{
    const double counts = params.positionCountsPerTurn;
    const double turn = std::floor((angleOfPosition(position) + params.phase) / TWO_PI);
    // The edges swap with the direction so that first stays below second: at 4000 counts per turn
    // they are 22 and 1978 forward, -1978 and -22 backward.
    double angle1 = params.direction ? ANGLE_2_DEG : ANGLE_178_DEG;
    double angle2 = params.direction ? ANGLE_178_DEG : ANGLE_2_DEG;
    if (halfTurn)
    {
        angle1 += PI;
        angle2 += PI;
    }
    const int offset = turnOffset * static_cast<int>(params.positionCountsPerTurn);
    first = offset + directionSign * toCounts((turn * TWO_PI + angle1 - params.phase) / TWO_PI * counts);
    second = offset + toCounts((turn * TWO_PI + angle2 - params.phase) / TWO_PI * counts) * directionSign;
}
