/*
 * Makes the registry once, even when several threads ask first; the motor pointers are stored
 * without a lock.
 */
#include "RobotMotorRegistry.h"

RobotMotorRegistry& RobotMotorRegistry::instance()
{
    static RobotMotorRegistry* registry = new RobotMotorRegistry();  // kept until exit for late readers
    return *registry;
}

void RobotMotorRegistry::setMotors(YAxisMotor* y, ThetaMotor* theta, ZAxisMotor* z)
{
    yMotor = y;
    thetaMotor = theta;
    zMotor = z;
}
