#include "CommandHandler.h"

#include "CommandHandlerTrace.h"
#include "NetworkSig.h"
#include "SignalHandle.h"

namespace
{
const char* eventName(int32_t event)
{
    switch (event)
    {
    case NetworkSig::NEW_NODE:
        return "NEW_NODE";
    case NetworkSig::REMOVED_NODE:
        return "REMOVED_NODE";
    case NetworkSig::NEW_LOCAL_NODE:
        return "NEW_LOCAL_NODE";
    case NetworkSig::REMOVED_LOCAL_NODE:
        return "REMOVED_LOCAL_NODE";
    default:
        return nullptr;
    }
}
} // namespace

// Every network event is traced; the module list follows the events of modules and of the own node.
// A controller's connection that comes again while its controller is connected is reported; one that
// ends takes its controller with it.
void CommandHandler::handleNetworkEvent(NetworkSig* signal)
{
    SignalHandle<NetworkSig> event(signal);
    const char* name = eventName(event->getEvent());
    if (name == nullptr)
        return;
    TRACE_STREAM(networkScope(), 1,
                 "TavokCmdNet, " << name << ", source " << sourceName(event->getSource()) << ", node "
                                 << static_cast<unsigned>(event->getNode()) << ", type "
                                 << nodeTypeName(event->getNodeType()) << ", attributes ("
                                 << attributeText(event->getAttributes()) << ")");
    const bool ownNodeEvent =
        event->getEvent() == NetworkSig::NEW_LOCAL_NODE || event->getEvent() == NetworkSig::REMOVED_LOCAL_NODE;
    if (ownNodeEvent || event->getNodeType() != NetworkSig::CONTROLLER)
    {
        handleModuleEvent(*event);
        return;
    }
    const bool connected = connectedController(event->getSource(), event->getNode()) != nullptr;
    if (event->getEvent() == NetworkSig::NEW_NODE && connected)
    {
        TRACE_STREAM(networkScope(), 1, "TavokCmdNet, new controller already exists");
        reportStatus("COM4", "new controller already exists");
    }
    else if (event->getEvent() == NetworkSig::REMOVED_NODE && connected)
    {
        disconnectController(static_cast<uint8_t>(event->getSource()), event->getNode(), DISCONNECT_RESET);
    }
}
