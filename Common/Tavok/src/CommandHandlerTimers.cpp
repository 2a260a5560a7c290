#include "CommandHandler.h"

#include "CommandHandlerTrace.h"
#include "ControllerRecord.h"
#include "IntervalTimer.h"
#include "NetworkSig.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "TimeOverSignal.h"

namespace
{
constexpr uint16_t HEARTBEAT_FRAME_SIZE = 3;

const void* timerId(const IntervalTimer* timer)
{
    return static_cast<const void*>(timer);
}
}  // namespace

void CommandHandler::handleTimer(TimeOverSignal* signal)
{
    const IntervalTimer* expired = signal->getTimer();
    signal->free();
    if (expired != nullptr && expired == heartbeatTimer)
    {
        TRACE_STREAM(timerScope(), 4, "TavokCmdTmr, heartbeat timer tick, id " << timerId(expired));
        heartbeatTick();
    }
    else if (expired != nullptr && expired == configChangeTimer)
    {
        TRACE_STREAM(timerScope(), 4, "TavokCmdTmr, config change timer tick, id " << timerId(expired));
        sendConfigChange();
    }
    else
    {
        TRACE_STREAM(timerScope(), 4, "TavokCmdTmr, invalid timer, id " << timerId(expired));
    }
}

void CommandHandler::heartbeatTick()
{
    const size_t count = registry.controllerCount();
    if (count > 1 || (count == 1 && registry.controllerAt(0)->getSource() != SOURCE_LOC))
        toggleConnectionLed();
    // Disconnecting marks a controller and leaves it in the registry, so the indices stay.
    for (size_t index = 0; index < registry.controllerCount(); ++index)
    {
        ControllerRecord& controller = *registry.controllerAt(index);
        if (controller.isDisconnected())
            continue;
        // A heartbeat goes out on the second tick in a row in which no unit to the controller was done;
        // the sockets clear the word in the dispatcher's process meanwhile.
        uint16_t quiet = 0;
        if (!controller.heartbeatDue().compare_exchange_strong(quiet, 1))
        {
            sendHeartbeat(controller);
            controller.heartbeatDue() = 0;
        }
        const uint16_t timeout = controller.getTimeout();
        if (timeout == 0)
            continue;
        if (controller.ticks().load() < timeout)
        {
            ++controller.ticks();
            continue;
        }
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, controller timed out after " << timeout << " seconds");
        const int32_t source = controller.getSource();
        const uint8_t node = controller.getNode();
        if (source == SOURCE_LAN || source == SOURCE_SER)
        {
            auto* drop = new NetworkSig();
            drop->setSource(source);
            drop->setNode(node);
            drop->setNodeType(NetworkSig::CONTROLLER);
            drop->setEvent(NetworkSig::DROP);
            OSUtil::Send(drop, transportPid(static_cast<uint8_t>(source)));
        }
        disconnectController(static_cast<uint8_t>(source), node, DISCONNECT_TIMEOUT);
    }
}

void CommandHandler::sendHeartbeat(const ControllerRecord& controller) const
{
    const uint16_t socket = controller.configSocket();
    auto* frame = new uint8_t[HEARTBEAT_FRAME_SIZE]{static_cast<uint8_t>(socket >> 8), static_cast<uint8_t>(socket & 0xFF), 0};
    auto* unit = new TavokSig();
    unit->setData(frame, HEARTBEAT_FRAME_SIZE, true);
    unit->setSid(controllerSid(TavokSig::SOCKET_FLOW, controller.getSource(), controller.getNode()));
    OSUtil::Send(unit, transportPid(static_cast<uint8_t>(controller.getSource())));
    TRACE_STREAM(controlScope(), 2, "TavokCmdCtl, sending heartbeat, cid " << controller.getCid());
}
