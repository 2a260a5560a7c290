#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The calibration of one thermostat zone as the sensor board keeps it: the sensor offset (upper minus
// lower heat-exchanger sensor) and a two-point heat-exchanger offset (at a lower and an upper setpoint),
// with its 10-byte form on the board (big-endian: offsets in thousandths, setpoints in tenths, rounded).
struct FennoCalibration
{
    static constexpr size_t BLOCK_SIZE = 10;
    using Block = std::array<uint8_t, BLOCK_SIZE>;

    double sensorOffset = 0;
    double lowerSetpoint = 0;
    double lowerOffset = 0;
    double upperSetpoint = 0;
    double upperOffset = 0;

    // The heat-exchanger offset at temperature t: 0 without calibration, the lower offset at and below
    // the lower setpoint, the upper at and above the upper one, interpolated between (held between the
    // two offsets, so that rounding cannot leave that range).
    double offsetAt(double t) const;
    Block toBlock() const;
    static FennoCalibration fromBlock(const Block& block);
};
