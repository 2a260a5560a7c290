#pragma once
// The hardware constants that the robot, sampler and fraction-collector sources share: sample periods of
// the raw-data channels (seconds), counts-per-unit factors of the axes (um, degrees) and pumps (ul),
// conversion factors of the supply-voltage inputs, the rings of cyclic counters and the Z travel.
//
// Every source that includes this header holds its own copies, built by constant initialisation before
// any code runs; all copies are equal and none ever changes. The fractions keep their values exactly:
// they feed integer conversions of the motors and the travel limits of the simulated FPGA.

#include "CyclicInt.h"
#include "Rational.h"

namespace HardwareConstants
{
// Base period of the acquisition controller and divisor of the slower channels' decimation factors.
constexpr Rational ACQUISITION_BASE_PERIOD(5, 1000);
constexpr Rational BUBBLE_SENSOR_PERIOD(5, 1000);
constexpr Rational DELAY_SENSOR_PERIOD(1, 40);
constexpr Rational INJECTION_VALVE_PERIOD(5, 1000);
constexpr Rational SAMPLER_RAWDATA_PERIOD(1, 50);
// Period of the robot axes' raw data; times 1000 it is the motors' control period of 20 ms.
constexpr Rational ROBOT_RAWDATA_PERIOD(1, 50);
constexpr Rational ZAXIS_SPEED_PERIOD(1, 50);
constexpr Rational BUBBLE_SENSOR_TEMP_PERIOD(500, 1000);
constexpr Rational PUMP_COUNTS_PER_UL(100, 1);
// The 66 MHz FPGA clock over powers of two, the time bases of the stepper speed registers.
constexpr Rational FPGA_CLOCK_OVER_2POW24(66000000, 16777216);
constexpr Rational INJVALVE_COUNTS_PER_DEG(51200, 360);
constexpr Rational INJVALVE_ENCODER_PER_MOTOR_COUNT(3200, 51200);
constexpr Rational FPGA_CLOCK_OVER_2POW20(66000000, 1048576);
constexpr Rational FPGA_CLOCK_OVER_2POW28(66000000, 268435456);
constexpr Rational PUMP_COUNT_RATIO(800, 4000);
constexpr Rational PERISTALTIC_SCALE(1, 1);
constexpr CyclicInt INJVALVE_MOTOR_RING(-25600, 25599);
constexpr CyclicInt INJVALVE_ENCODER_RING(-1600, 1599);
// Counts per volt of the diagnostic converter's supply channels (36 board, 32 driver, 35 robot power).
constexpr Rational BOARD_POWER_COUNTS_PER_V(14910, 24);
constexpr Rational DELAY_SENSOR_SCALE(1, 1);
constexpr Rational DRIVER_POWER_COUNTS_PER_V(19133, 12);
constexpr Rational ROBOT_POWER_COUNTS_PER_V(22860, 24);
constexpr Rational BUBBLE_SENSOR_TEMP_SCALE(1000, 1);
// Theta motor counts per degree at gear ratio 50 (50 x 65536 / 360).
constexpr Rational THETA_COUNTS_PER_DEG(3276800, 360);
constexpr Rational PERISTALTIC_FPGA_CLOCK_OVER_2POW20(66000000, 1048576);
constexpr Rational Y_COUNTS_PER_UM(65536, 40000);
// The raw-data signals of Y count against the um direction.
constexpr Rational Y_RAWDATA_COUNTS_PER_UM(-65536, 40000);
// The Z travel's length (the axis runs from 0 down to -163500 um).
constexpr double Z_TRAVEL_UM = 163500.0;
constexpr Rational Z_COUNTS_PER_UM(65536, 40000);
} // namespace HardwareConstants
