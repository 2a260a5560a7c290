#pragma once

#include <cstdint>

// The event-controller services that actions use on their way back: group 0 addresses the controller
// of the calling block (the block forms), any other value is the group mask of the controllers that
// get the notification (the group forms). Called on the thread of the process that holds the action.
namespace OpSeqNotification
{
void sendTrigger(int32_t group, int32_t trigger);
// A 'V'-type or other event for every controller (controller id 0), store mode 0.
void sendEvent(int32_t group, int32_t type, int32_t number, int32_t param);
void sendError(int32_t group, int32_t number, int32_t param);
}  // namespace OpSeqNotification
