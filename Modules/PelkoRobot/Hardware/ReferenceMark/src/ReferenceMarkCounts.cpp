#include "ReferenceMarkCounts.h"

#include "RobotMotorRegistry.h"
#include "ThetaMotor.h"
#include "TraceForced.h"
#include "YAxisMotor.h"

namespace
{
template <class Motor>
Motor* MotorOrNull(Motor* motor, const char* name)
{
    if (motor == nullptr)
        TRACE_FORCE_STREAM("ReferenceMarkScanData: no " << name << " motor in the motor registry, counts converted as 0");
    return motor;
}
}  // namespace

double ReferenceMarkCounts::yPosition(int32_t counts)
{
    const YAxisMotor* motor = MotorOrNull(RobotMotorRegistry::instance().yMotor, "Y");
    return motor != nullptr ? motor->countsToPosition(counts) : 0.0;
}

double ReferenceMarkCounts::thetaPosition(int32_t counts)
{
    const ThetaMotor* motor = MotorOrNull(RobotMotorRegistry::instance().thetaMotor, "theta");
    return motor != nullptr ? motor->countsToPosition(counts) : 0.0;
}

int32_t ReferenceMarkCounts::yCounts(double position)
{
    const YAxisMotor* motor = MotorOrNull(RobotMotorRegistry::instance().yMotor, "Y");
    return motor != nullptr ? motor->positionToCounts(position) : 0;
}

int32_t ReferenceMarkCounts::thetaCounts(double position)
{
    const ThetaMotor* motor = MotorOrNull(RobotMotorRegistry::instance().thetaMotor, "theta");
    return motor != nullptr ? motor->positionToCounts(position) : 0;
}
