#include "MoccaEventPort.h"

#include "EventSignal.h"
#include "Trace.h"

#include <atomic>

namespace
{
TraceScope portScope("MoccaEventPort");

std::atomic<MoccaEventPort::TriggerSender> triggerSender{nullptr};

constexpr int32_t ERROR_TRIGGER = 1;
}  // namespace

void MoccaEventPort::setTriggerSender(TriggerSender sender)
{
    triggerSender = sender;
}

void MoccaEventPort::sendTrigger(int32_t trigger)
{
    TriggerSender sender = triggerSender;
    if (sender == nullptr)
    {
        TRACE_PRINTF(portScope, 1, "MoccaEventPort::sendTrigger(): trigger %d lost: no event controller",
                     static_cast<int>(trigger));
        return;
    }
    sender(trigger);
}

void MoccaEventPort::sendValueEvent(int32_t number, int32_t parameter, int32_t mode)
{
    (void)EventSignal::sendEvent('V', number, parameter, 0, mode, false);
}

void MoccaEventPort::sendError(int32_t number, int32_t parameter)
{
    (void)EventSignal::sendEvent('E', number, parameter, 0, 0, false);
    sendTrigger(ERROR_TRIGGER);
}
