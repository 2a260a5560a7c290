#include "RobotGroupSignals.h"

#include "EventController.h"

namespace
{
constexpr uint32_t ROBOT_GROUPS = 6;
}  // namespace

void sendRobotTrigger(int32_t trigger)
{
    EventController::sendTriggerToGroup(ROBOT_GROUPS, trigger);
}
