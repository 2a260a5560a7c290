#pragma once

#include <cstdint>

class SigBase;

// The event-controller services that actions use on their way back. Group 0 addresses the controller
// of the calling block; any other value is the group mask of the controllers that get the notification.
// Called on the thread of the process that holds the action.
namespace OpSeqNotification
{
void sendTrigger(int32_t group, int32_t trigger);
void sendEvent(int32_t group, int32_t type, int32_t number, int32_t param);
void sendError(int32_t group, int32_t number, int32_t param);
// Hands the signal to the calling block's event controller; frees it when the block has none.
void sendSignalToEventController(SigBase* signal);
}  // namespace OpSeqNotification
