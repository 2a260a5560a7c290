#include "Fan.h"

#include <algorithm>

namespace
{
constexpr int32_t STALL_TRIGGERS[Fan::COUNT] = {230, 232, 234, 236, 238};
constexpr int32_t RECOVERY_TRIGGERS[Fan::COUNT] = {231, 233, 235, 237, 239};
constexpr uint32_t PWM_FULL = 65535;
}  // namespace

Fan::Fan(uint8_t index, bool errorDetection)
    : errorDetection(errorDetection),
      index(index),
      stallTrigger(STALL_TRIGGERS[std::min<int32_t>(index, COUNT - 1)]),
      recoveryTrigger(RECOVERY_TRIGGERS[std::min<int32_t>(index, COUNT - 1)])
{
}

Fan::~Fan() = default;

void Fan::setErrorDetection(bool on)
{
    if (on == errorDetection)
        return;
    errorDetection = on;
    errorActive = false;
    lowCount = 0;
}

uint16_t Fan::pwmValue(uint8_t percent)
{
    return static_cast<uint16_t>(percent * PWM_FULL / 100);
}

void Fan::takeSpeed(uint16_t reading)
{
    speed = reading;
    if (!errorDetection)
        return;
    if (reading >= RUNNING_SPEED)
    {
        lowCount = 0;
        if (errorActive)
        {
            errorActive = false;
            sendTrigger(recoveryTrigger);
        }
    }
    else if (!errorActive && ++lowCount > TOLERATED_LOW_READINGS)
    {
        errorActive = true;
        sendTrigger(stallTrigger);
    }
}
