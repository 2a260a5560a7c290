#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"
#include "VeltoClientDataSig.h"
#include "VeltoClientRegSig.h"

// The CAN-slave proxy's registration with its core's bus node for the slave-to-host channel: the node
// keeps it, fills the data signals it makes with the slave's messages and sends them to the proxy, and
// tells the proxy where the slave is reachable.
//
// Threads: owned by the proxy until sent, then by the node's network-management process.
class CanSlaveProxyRegSig : public VeltoClientRegSig
{
    TYPED_OBJECT(CanSlaveProxyRegSig)

public:
    CanSlaveProxyRegSig();
    CanSlaveProxyRegSig(int32_t proxyPid, uint32_t channel);
    ~CanSlaveProxyRegSig() override;

    // A new, empty CanSlaveAppDataSig for the proxy.
    VeltoClientDataSig* CreateDataSig() override;
    using VeltoClientRegSig::NetworkNotice;
    // Kind 0: the slave is reachable at node; kind 1: it is gone (node 64); others: nothing.
    void NetworkNotice(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                       const std::string& serial) override;
};

// Where the slave is reachable: its node number, 64 when it is gone.
//
// Threads: owned by one process at a time.
class CanSlaveProxyConnectSig : public SigBase
{
    TYPED_OBJECT(CanSlaveProxyConnectSig)

public:
    static constexpr uint32_t NO_NODE = 64;

    CanSlaveProxyConnectSig();
    explicit CanSlaveProxyConnectSig(uint32_t node);
    ~CanSlaveProxyConnectSig() override;

    uint32_t getNode() const { return node; }

private:
    uint32_t node;
};

// The empty message to the slave with which the proxy keeps the slave's view of the module alive.
//
// Threads: owned by one process at a time.
class CanSlaveProxyHeartbeatSig : public VeltoClientDataSig
{
    TYPED_OBJECT(CanSlaveProxyHeartbeatSig)

public:
    CanSlaveProxyHeartbeatSig();
    explicit CanSlaveProxyHeartbeatSig(uint32_t destinationNode);
    ~CanSlaveProxyHeartbeatSig() override;
};
