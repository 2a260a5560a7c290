/*
 * Sends triggers, events and errors either within the block or to an event group. Group 0 stands
 * for no group and selects the block form; any other number, such as 8, goes to the controllers of
 * that group.
 */
#include "OpSeqNotification.h"

#include "EventController.h"

namespace OpSeqNotification
{
void sendTrigger(int32_t group, int32_t trigger)
{
    if (group == 0)
        EventController::sendTrigger(trigger);
    else
        EventController::sendTriggerToGroup(static_cast<uint32_t>(group), trigger);
}

void sendEvent(int32_t group, int32_t type, int32_t number, int32_t param)
{
    if (group == 0)
        EventController::sendEvent(type, number, param);
    else
        EventController::sendEventToGroup(static_cast<uint32_t>(group), type, number, param, 0, 0);
}

void sendError(int32_t group, int32_t number, int32_t param)
{
    if (group == 0)
        EventController::sendError(number, param);
    else
        EventController::sendErrorToGroup(static_cast<uint32_t>(group), number, param);
}
}  // namespace OpSeqNotification
