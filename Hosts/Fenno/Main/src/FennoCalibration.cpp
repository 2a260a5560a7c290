/*
 * Interpolates a temperature offset between two calibration points and packs the calibration
 * record into big-endian 16-bit words, offsets as signed thousandths and setpoints as unsigned
 * tenths.
 */
#include "FennoCalibration.h"

#include <algorithm>
#include <cmath>

namespace
{
void put(FennoCalibration::Block& block, size_t at, double value, double scale)
{
    // Rounds to the nearest step; the cast through int32_t keeps negatives in two's complement, so
    // -0.5 at scale 1000 is -500, stored as FE 0C.
    const auto word = static_cast<uint16_t>(static_cast<int32_t>(std::floor(value * scale + 0.5)));
    block[at] = static_cast<uint8_t>(word >> 8);
    block[at + 1] = static_cast<uint8_t>(word);
}

uint16_t word(const FennoCalibration::Block& block, size_t at)
{
    return static_cast<uint16_t>(block[at] << 8 | block[at + 1]);
}

double signedAt(const FennoCalibration::Block& block, size_t at, double scale)
{
    return static_cast<int16_t>(word(block, at)) / scale;
}

double unsignedAt(const FennoCalibration::Block& block, size_t at, double scale)
{
    return word(block, at) / scale;
}

constexpr double OFFSET_SCALE = 1000.0;
constexpr double SETPOINT_SCALE = 10.0;
}  // namespace

double FennoCalibration::offsetAt(double t) const
{
    // Both setpoints at 0 mean that no calibration is set.
    if (lowerSetpoint == 0 && upperSetpoint == 0)
        return 0;
    if (t <= lowerSetpoint)
        return lowerOffset;
    if (t >= upperSetpoint)
        return upperOffset;
    // Equal setpoints never get here, as one of the two returns above takes every t, so the
    // divisor is not 0. Offsets 0.2 at 20 and 0.6 at 60 give 0.3 at 30.
    const double offset = lowerOffset + (upperOffset - lowerOffset) * (t - lowerSetpoint) / (upperSetpoint - lowerSetpoint);
    return std::clamp(offset, std::min(lowerOffset, upperOffset), std::max(lowerOffset, upperOffset));
}

FennoCalibration::Block FennoCalibration::toBlock() const
{
    Block block = {};
    put(block, 0, sensorOffset, OFFSET_SCALE);
    put(block, 2, lowerSetpoint, SETPOINT_SCALE);
    put(block, 4, lowerOffset, OFFSET_SCALE);
    put(block, 6, upperSetpoint, SETPOINT_SCALE);
    put(block, 8, upperOffset, OFFSET_SCALE);
    return block;
}

FennoCalibration FennoCalibration::fromBlock(const Block& block)
{
    return {signedAt(block, 0, OFFSET_SCALE), unsignedAt(block, 2, SETPOINT_SCALE), signedAt(block, 4, OFFSET_SCALE),
            unsignedAt(block, 6, SETPOINT_SCALE), signedAt(block, 8, OFFSET_SCALE)};
}
