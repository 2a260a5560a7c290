#include "RobotGroupSignals.h"

#include "EventController.h"

namespace
{
constexpr uint32_t ROBOT_GROUPS = 6;
constexpr int32_t INSTRUMENT_EVENT = 'V';
}  // namespace

void sendRobotTrigger(int32_t trigger)
{
    EventController::sendTriggerToGroup(ROBOT_GROUPS, trigger);
}

void sendRobotGroupEvent(int32_t event, int32_t parameter)
{
    EventController::sendEventToGroup(ROBOT_GROUPS, INSTRUMENT_EVENT, event, parameter, 0, 0);
}
