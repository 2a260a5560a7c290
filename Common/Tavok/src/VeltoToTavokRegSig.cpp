#include "VeltoToTavokRegSig.h"

#include "NetworkSig.h"
#include "SignalType.h"
#include "TavokSig.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VeltoToTavokSig.h"

TYPED_OBJECT_DEFINE(VeltoToTavokRegSig, VeltoClientRegSig, SignalType::KIND_SIGNAL, "VeltoToTavokRegSig")

namespace
{
TraceScope networkSigScope("CanConNetworkSigHandler");

// The node type of a node on the channel; -1 for a node that the channel does not report.
int32_t nodeTypeOf(uint32_t channel, uint32_t attributes)
{
    const bool commandUnits = (attributes & VeltoToTavokRegSig::ATTRIBUTE_COMMAND_UNITS) != 0;
    const bool slave = (attributes & VeltoToTavokRegSig::ATTRIBUTE_SLAVE) != 0;
    if (channel == VeltoToTavokRegSig::CHANNEL_CONTROLLERS && (commandUnits || slave))
        return -1;
    if (channel == VeltoToTavokRegSig::CHANNEL_MODULES && attributes == 0)
        return -1;
    if (commandUnits)
        return NetworkSig::MASTER;
    if (slave)
        return NetworkSig::SLAVE;
    if (attributes == 0)
        return NetworkSig::CONTROLLER;
    return -1;
}

int32_t eventOf(uint32_t change)
{
    switch (change)
    {
    case 0:
        return NetworkSig::NEW_LOCAL_NODE;
    case 1:
        return NetworkSig::REMOVED_LOCAL_NODE;
    case 2:
        return NetworkSig::NEW_NODE;
    case 3:
        return NetworkSig::REMOVED_NODE;
    default:
        return NetworkSig::NO_EVENT;
    }
}
} // namespace

VeltoToTavokRegSig::VeltoToTavokRegSig() = default;

VeltoToTavokRegSig::VeltoToTavokRegSig(int32_t clientPid, uint32_t channel, int32_t dispatcherPid, uint8_t source)
    : VeltoClientRegSig(clientPid, channel), dispatcherPid(dispatcherPid), source(source)
{
}

VeltoToTavokRegSig::~VeltoToTavokRegSig() = default;

VeltoClientDataSig* VeltoToTavokRegSig::CreateDataSig()
{
    auto* unit = new TavokSig();
    unit->setSource(source);
    auto* transfer = new VeltoToTavokSig(unit, VeltoToTavokSig::INBOUND);
    transfer->clientPid = clientPid;
    return transfer;
}

void VeltoToTavokRegSig::NetworkNotice(uint32_t kind, uint32_t node, uint32_t attributes, const std::string&,
                                       const std::string&)
{
    networkChange(kind, node, attributes);
}

void VeltoToTavokRegSig::networkChange(uint32_t change, uint32_t node, uint32_t attributes) const
{
    const int32_t nodeType = nodeTypeOf(channel, attributes);
    if (nodeType < 0)
        return;
    auto* event = new NetworkSig();
    event->setSource(source);
    event->setNode(static_cast<uint8_t>(node));
    event->setNodeType(nodeType);
    event->setAttributes(static_cast<uint16_t>(attributes));
    event->setEvent(eventOf(change));
    TRACE_STREAM(networkSigScope, 1,
                 "CanConNetworkSigHandler: change " << change << ", node " << node << ", attributes 0x" << std::hex
                                                    << attributes);
    event->Send(dispatcherPid);
}
