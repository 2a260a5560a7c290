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

// Network events are traced; the module list does not follow them yet (only the own module is known).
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
}
