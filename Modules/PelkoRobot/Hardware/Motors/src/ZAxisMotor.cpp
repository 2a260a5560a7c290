#include "ZAxisMotor.h"

#include "HardwareConstants.h"
#include "LinearAxisConversions.h"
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
    : PelkoBLDCMotor(axisNumber, axisNumber + 1, name, registerBaseA, registerBaseB, ownerPid, periodMs,
                     ERROR_PARAMETER)
{
    setTraceIdentity(zAxisScope, "z");
    settings().applyTo(*this);
}

void ZAxisMotor::onTagEvent(TagEventSig* signal)
{
    PelkoBLDCMotor::onTagEvent(signal);
    getTag().setPositionGains(FILTER_A, FILTER_B);
    getTag().setControllerModeRegisters(SPEED_P, SPEED_I, 0);
    MotorDefaultParams params = getMotorDefaultParams();
    params.IndexSearchVoltageCounts = INDEX_SEARCH_VOLTAGE_COUNTS;
    params.IndexSearchWiggleTime = INDEX_SEARCH_WIGGLE_TIME_MS;
    setMotorDefaultParams(params);
    settings().applyTo(*this);
}

const char* ZAxisMotor::positionUnit() const { return "um"; }

int32_t ZAxisMotor::positionToCounts(double position) const
{
    return static_cast<int32_t>(std::trunc(COUNTS_PER_UM * position + 0.5));
}

double ZAxisMotor::countsToPosition(int32_t counts) const { return std::floor(counts / COUNTS_PER_UM + 0.5); }
const char* ZAxisMotor::speedUnit() const { return "um/s"; }
double ZAxisMotor::speedToCounts(double speed) const { return LinearAxisConversions::speedToCounts(COUNTS_PER_UM, speed); }
double ZAxisMotor::countsToSpeed(double counts) const { return LinearAxisConversions::countsToSpeed(COUNTS_PER_UM, counts); }
const char* ZAxisMotor::accUnit() const { return "um/s^2"; }
double ZAxisMotor::accToCounts(double acc) const { return LinearAxisConversions::accToCounts(COUNTS_PER_UM, acc); }
double ZAxisMotor::countsToAcc(double counts) const { return LinearAxisConversions::countsToAcc(COUNTS_PER_UM, counts); }
void ZAxisMotor::onMoveStart(BLDCMotorAction*) { getTag().setPositionGains(MOVE_FILTER_A, MOVE_FILTER_B); }
void ZAxisMotor::onMoveEnd(BLDCMotorAction*) { getTag().setPositionGains(FILTER_A, FILTER_B); }
void ZAxisMotor::onModuleSetup() {}

void ZAxisMotor::setSpeedSetting(int32_t speed) { settings().changeSpeed(*this, speed); }
int32_t ZAxisMotor::getSpeedSetting() const { return MotorRegistrySettings::readInt(settings().speed); }
void ZAxisMotor::setCurrentSetting(int32_t current) { settings().changeCurrent(*this, current); }
int32_t ZAxisMotor::getCurrentSetting() const { return MotorRegistrySettings::readInt(settings().current); }

int32_t ZAxisMotor::getCurrentHomeSetting() const
{
    return MotorRegistrySettings::readInt(RegistryEntries::ROBOT_Z_CurrentHome);
}

int32_t ZAxisMotor::getCurrentLeaveHomeSetting() const
{
    return MotorRegistrySettings::readInt(RegistryEntries::ROBOT_Z_CurrentLeaveHome);
}

void ZAxisMotor::setCurrentHomeSetting(int32_t current)
{
    MotorRegistrySettings::store(RegistryEntries::ROBOT_Z_CurrentHome, current);
}

void ZAxisMotor::setCurrentLeaveHomeSetting(int32_t current)
{
    MotorRegistrySettings::store(RegistryEntries::ROBOT_Z_CurrentLeaveHome, current);
}
