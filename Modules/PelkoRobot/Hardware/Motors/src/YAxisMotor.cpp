/*
 * Drives the Y axis, whose counts run against its position, as a linear axis with its own registry
 * entries and controller values. LinearAxisMotor calls setUpController on a tag event, between the
 * base handling and the applying of the entries. yPositionToCounts gives callers without a motor
 * object the same counts as the motor's own positionToCounts, so the two must change together.
 */
#include "YAxisMotor.h"

#include "HardwareConstants.h"
#include "MotorRegistrySettings.h"
#include "RegistryEntries.h"
#include "Trace.h"

#include <cmath>

namespace
{
TraceScope yAxisScope("YAxisMotor");

const double COUNTS_PER_UM = HardwareConstants::Y_COUNTS_PER_UM.ToDouble();

const MotorRegistrySettings& settings()
{
    static const MotorRegistrySettings entries{RegistryEntries::ROBOT_Y_Speed, RegistryEntries::ROBOT_Y_SpeedInit,
                                               RegistryEntries::ROBOT_Y_Accel, RegistryEntries::ROBOT_Y_Current};
    return entries;
}

// The controller settings of the activation: filter, speed controller and the gains of every phase.
constexpr uint32_t POSITION_P = 0xD0004;
constexpr uint32_t POSITION_D = 0x50002;
constexpr uint32_t SPEED_P = 0x30001;
constexpr uint32_t SPEED_I = 0x30009;
constexpr int32_t INDEX_SEARCH_WIGGLE_TIME_MS = 200;
}  // namespace

YAxisMotor::YAxisMotor(int32_t axisNumber, const char* name, uint32_t registerBaseA, uint32_t registerBaseB,
                       int32_t ownerPid, double periodMs)
    : LinearAxisMotor(axisNumber, name, registerBaseA, registerBaseB, ownerPid, periodMs, ERROR_PARAMETER,
                      yAxisScope, "y", COUNTS_PER_UM, settings())
{
}

// Mirrors the position first and then rounds: 100 um is -163.84, less 0.5 is -164.34, cut to -164.
int32_t YAxisMotor::yPositionToCounts(double position)
{
    return static_cast<int32_t>(std::trunc(COUNTS_PER_UM * (0 - position) - 0.5));
}

void YAxisMotor::setUpController()
{
    getTag().registers().setControllerFilterRegisters(POSITION_P, POSITION_D);
    getTag().registers().setControllerModeRegisters(SPEED_P, SPEED_I, 0);
    DynamicControllerParams gains;
    // The phases steady, move and settle get the same gains as the registers, so a change of phase
    // does not change them.
    gains.POS_P_GAIN_SHIFT_Steady = gains.POS_P_GAIN_SHIFT_Move = gains.POS_P_GAIN_SHIFT_Settle = POSITION_P;
    gains.POS_D_GAIN_SHIFT_Steady = gains.POS_D_GAIN_SHIFT_Move = gains.POS_D_GAIN_SHIFT_Settle = POSITION_D;
    gains.SPD_P_GAIN_SHIFT_Steady = gains.SPD_P_GAIN_SHIFT_Move = gains.SPD_P_GAIN_SHIFT_Settle = SPEED_P;
    gains.SPD_I_GAIN_SHIFT_Steady = gains.SPD_I_GAIN_SHIFT_Move = gains.SPD_I_GAIN_SHIFT_Settle = SPEED_I;
    getDrive().setControllerParams(gains);
    // Read back before the change, which keeps the EncoderNoiseThreshold set by the base
    // constructor.
    TransientMonitorConfig monitor = getDrive().getDefaultTransientMonitorConfig();
    monitor.DoSettleCtrlr = 1;
    getDrive().setDefaultTransientMonitorConfig(monitor);
    MotorDefaultParams params = getMotorDefaultParams();
    params.IndexSearchWiggleTime = INDEX_SEARCH_WIGGLE_TIME_MS;
    setMotorDefaultParams(params);
}

int32_t YAxisMotor::positionToCounts(double position) const
{
    // Rounds first and negates after: -100 um is -163.84, plus 0.5 is -163.34, cut to -163 and
    // turned into 163.
    return -static_cast<int32_t>(std::trunc(COUNTS_PER_UM * position + 0.5));
}

double YAxisMotor::countsToPosition(int32_t counts) const { return std::floor(0.5 - counts / COUNTS_PER_UM); }
