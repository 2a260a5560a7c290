#include "OpSeqNotification.h"

#include "EventController.h"
#include "OSUtil.h"
#include "SigBase.h"

// The group forms reach the controllers of the calling block until the client interface carries group
// masks; the mask is kept at every call so that only these three functions change then.
namespace OpSeqNotification
{
void sendTrigger(int32_t, int32_t trigger)
{
    EventController::sendTrigger(trigger);
}

void sendEvent(int32_t, int32_t type, int32_t number, int32_t param)
{
    EventController::sendEvent(type, number, param);
}

void sendError(int32_t, int32_t number, int32_t param)
{
    EventController::sendError(number, param);
}

void sendSignalToEventController(SigBase* signal)
{
    EventController* controller = EventController::getInstance();
    if (controller == nullptr)
    {
        signal->free();
        return;
    }
    OSUtil::Send(signal, controller->GetPid());
}
}  // namespace OpSeqNotification
