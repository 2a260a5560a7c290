/*
 * Drives the Z axis, whose counts run with its position, as a linear axis with its own registry
 * entries. The controller filter has two states: setUpController and onMoveEnd set the standing
 * values, onMoveStart those for a move. The two home currents live in entries of their own,
 * outside the settings that a tag event applies.
 */
#include "ZAxisMotor.h"

#include "HardwareConstants.h"
#include "MotorRegistrySettings.h"
#include "RegistryEntries.h"
#include "Trace.h"

#include <cmath>

namespace
{
TraceScope zAxisScope("ZAxisMotor");

const double COUNTS_PER_UM = HardwareConstants::Z_COUNTS_PER_UM.ToDouble();

const MotorRegistrySettings& settings()
{
    static const MotorRegistrySettings entries{RegistryEntries::ROBOT_Z_Speed, RegistryEntries::ROBOT_Z_SpeedInit,
                                               RegistryEntries::ROBOT_Z_Accel, RegistryEntries::ROBOT_Z_Current};
    return entries;
}

// The controller filter while standing and while a move's drive command is given.
constexpr uint32_t FILTER_A = 0x200001;
constexpr uint32_t FILTER_B = 0x100001;
constexpr uint32_t MOVE_FILTER_A = 0x200000;
constexpr uint32_t MOVE_FILTER_B = 0x100000;
constexpr uint32_t SPEED_P = 0x10003;
constexpr uint32_t SPEED_I = 0x1000B;
constexpr int32_t INDEX_SEARCH_VOLTAGE_COUNTS = 7333;
constexpr int32_t INDEX_SEARCH_WIGGLE_TIME_MS = 200;
}  // namespace

ZAxisMotor::ZAxisMotor(int32_t axisNumber, const char* name, uint32_t registerBaseA, uint32_t registerBaseB,
                       int32_t ownerPid, double periodMs)
    : LinearAxisMotor(axisNumber, name, registerBaseA, registerBaseB, ownerPid, periodMs, ERROR_PARAMETER,
                      zAxisScope, "z", COUNTS_PER_UM, settings())
{
}

void ZAxisMotor::setUpController()
{
    getTag().registers().setControllerFilterRegisters(FILTER_A, FILTER_B);
    getTag().registers().setControllerModeRegisters(SPEED_P, SPEED_I, 0);
    MotorDefaultParams params = getMotorDefaultParams();
    // applyDriveParams multiplies the value standing here by the whole part of the drive set's
    // voltage factor.
    params.IndexSearchVoltageCounts = INDEX_SEARCH_VOLTAGE_COUNTS;
    params.IndexSearchWiggleTime = INDEX_SEARCH_WIGGLE_TIME_MS;
    setMotorDefaultParams(params);
}

// Adds half a count and cuts toward zero, so the sides differ: 163500 um is 267878.4 and gives
// 267878, -163500 um gives -267877.
int32_t ZAxisMotor::positionToCounts(double position) const
{
    return static_cast<int32_t>(std::trunc(COUNTS_PER_UM * position + 0.5));
}

// floor, unlike a cut toward zero, also rounds negative values to the nearest um: -164 counts are
// -100.1 um, plus 0.5 is -99.6, floored to -100.
double ZAxisMotor::countsToPosition(int32_t counts) const { return std::floor(counts / COUNTS_PER_UM + 0.5); }
// Needs onMoveEnd as its counterpart: until that or the next controller setup, the move filter
// stays in the registers.
void ZAxisMotor::onMoveStart(BLDCMotorAction*)
{
    getTag().registers().setControllerFilterRegisters(MOVE_FILTER_A, MOVE_FILTER_B);
}
void ZAxisMotor::onMoveEnd(BLDCMotorAction*) { getTag().registers().setControllerFilterRegisters(FILTER_A, FILTER_B); }

int32_t ZAxisMotor::getCurrentHomeSetting() const
{
    return MotorRegistrySettings::readInt(RegistryEntries::ROBOT_Z_CurrentHome);
}

int32_t ZAxisMotor::getCurrentLeaveHomeSetting() const
{
    return MotorRegistrySettings::readInt(RegistryEntries::ROBOT_Z_CurrentLeaveHome);
}

// Stores the value without touching the motor, unlike setCurrentSetting.
void ZAxisMotor::setCurrentHomeSetting(int32_t current)
{
    MotorRegistrySettings::store(RegistryEntries::ROBOT_Z_CurrentHome, current);
}

void ZAxisMotor::setCurrentLeaveHomeSetting(int32_t current)
{
    MotorRegistrySettings::store(RegistryEntries::ROBOT_Z_CurrentLeaveHome, current);
}
