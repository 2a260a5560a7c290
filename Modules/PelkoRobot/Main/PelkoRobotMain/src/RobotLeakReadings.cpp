#include "RobotLeakReadings.h"

#include <cstdlib>

double RobotLeakReadings::temperature()
{
    return 24.71 - 6;
}

double RobotLeakReadings::leakPlaneValue()
{
    return (std::rand() % 4 + 431) / 10000.0;
}

double RobotLeakReadings::externalValue()
{
    return (std::rand() % 5 + 427) / 10000.0;
}
