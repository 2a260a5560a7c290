#include "CanSlaveProxySignals.h"

#include "CanSlaveAppSig.h"
#include "OSUtilSignal.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(CanSlaveProxyRegSig, VeltoClientRegSig, SignalType::KIND_SIGNAL, "CanSlaveProxyRegSig")
TYPED_OBJECT_DEFINE(CanSlaveProxyConnectSig, SigBase, SignalType::KIND_SIGNAL, "CanSlaveProxyConnectSig")
TYPED_OBJECT_DEFINE(CanSlaveProxyHeartbeatSig, VeltoClientDataSig, SignalType::KIND_SIGNAL,
                    "CanSlaveProxyHeartbeatSig")

CanSlaveProxyRegSig::CanSlaveProxyRegSig() = default;

CanSlaveProxyRegSig::CanSlaveProxyRegSig(int32_t proxyPid, uint32_t channel) : VeltoClientRegSig(proxyPid, channel)
{
}

CanSlaveProxyRegSig::~CanSlaveProxyRegSig() = default;

VeltoClientDataSig* CanSlaveProxyRegSig::CreateDataSig()
{
    auto* data = new CanSlaveAppDataSig();
    data->clientPid = clientPid;
    return data;
}

void CanSlaveProxyRegSig::NetworkNotice(uint32_t kind, uint32_t node, uint32_t, const std::string&,
                                        const std::string&)
{
    if (kind == 0)
        OSUtil::Send(new CanSlaveProxyConnectSig(node), clientPid);
    else if (kind == 1)
        OSUtil::Send(new CanSlaveProxyConnectSig(CanSlaveProxyConnectSig::NO_NODE), clientPid);
}

CanSlaveProxyConnectSig::CanSlaveProxyConnectSig() : node(NO_NODE) {}

CanSlaveProxyConnectSig::CanSlaveProxyConnectSig(uint32_t node) : node(node) {}

CanSlaveProxyConnectSig::~CanSlaveProxyConnectSig() = default;

CanSlaveProxyHeartbeatSig::CanSlaveProxyHeartbeatSig()
{
    channel = CanSlaveAppDataSig::HOST_TO_SLAVE_CHANNEL;
    length = 0;
}

CanSlaveProxyHeartbeatSig::CanSlaveProxyHeartbeatSig(uint32_t destinationNode) : CanSlaveProxyHeartbeatSig()
{
    destination = destinationNode;
}

CanSlaveProxyHeartbeatSig::~CanSlaveProxyHeartbeatSig() = default;
