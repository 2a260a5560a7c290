#include "CommandHandler.h"

#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "ControllerRecord.h"
#include "OSUtilClock.h"

namespace
{
constexpr uint32_t CONFIG_CHANGE_DELAY_MS = 1000;
} // namespace

// Changes that follow each other within the delay give one event, the delay after the last of them.
void CommandHandler::startConfigChangeTimer()
{
    if (configChangeTimer != nullptr)
        OSUtil::KillTimer(configChangeTimer);
    configChangeTimer = OSUtil::SetTimer(CONFIG_CHANGE_DELAY_MS, 0, 1, nullptr);
    TRACE_STREAM(timerScope(), 2,
                 "TavokCmdTmr, started config change timer, id " << static_cast<const void*>(configChangeTimer));
}

void CommandHandler::sendConfigChange()
{
    OSUtil::KillTimer(configChangeTimer);
    TRACE_STREAM(timerScope(), 2,
                 "TavokCmdTmr, stopped config change timer, id " << static_cast<const void*>(configChangeTimer));
    configChangeTimer = nullptr;
    for (size_t index = 0; index < registry.controllerCount(); ++index)
    {
        const ControllerRecord& controller = *registry.controllerAt(index);
        if (controller.isDisconnected())
            continue;
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, CONFIG_CHANGE to controller, cid " << controller.getCid());
        reportStatus("COM3", "config change, cid " + std::to_string(controller.getCid()));
        messageBuffer.begin(3 + MessageBuffer::TRAILER_SIZE);
        messageBuffer.writeU8(ControlCode::EVENT);
        messageBuffer.writeU16(ControlEvent::CONFIG_CHANGE);
        sendReply(controllerSid(controller.eventSocket(), controller.getSource(), controller.getNode()));
    }
}
