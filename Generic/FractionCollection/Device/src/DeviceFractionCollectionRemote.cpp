// The device's remote services: its registration as a client, the set-up requests of the block's
// remote-client administration, the client connections it holds, and the cluster's broadcasts.
#include "DeviceFractionCollection.h"

#include "Assertion.h"
#include "FCClusterBroadcastSig.h"
#include "FractionTrigger.h"
#include "OSUtilSignal.h"
#include "RegisterForRemoteServiceSig.h"
#include "RemoteClient.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "RemoteConnectionInfo.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope& remoteScope = DeviceFractionCollection::traceScope();

constexpr const char* CLUSTER_SERVICE = "FC_Cluster";
constexpr int32_t CLUSTER_CHANGE_EVENT = 3513;
constexpr bool CLUSTER_KEPT_IN_NVRAM = true;
constexpr int32_t CLUSTER_MAX_SERVERS = 5;
constexpr bool CLUSTER_AUTO_CONNECT = false;
// Without an index a set-up takes the administration's first place.
constexpr int32_t DEFAULT_SERVER_INDEX = 1;
constexpr int32_t REPLY_NOT_HANDLED = 506;
constexpr int16_t BROADCAST_BEGIN = 1;
constexpr int16_t BROADCAST_END = 2;

bool isCluster(const std::string& service)
{
    return RemoteClient::sameName(service, CLUSTER_SERVICE);
}

const char* trueFalse(bool value)
{
    return value ? "TRUE" : "FALSE";
}
}  // namespace

void DeviceFractionCollection::registerRemoteServices(int32_t remoteClientAdminPid)
{
    if (remoteClientAdminPid == -1)
        return;
    auto* registration = new RegisterForRemoteServiceSig();
    registration->Fill(CLUSTER_SERVICE, CLUSTER_CHANGE_EVENT, CLUSTER_KEPT_IN_NVRAM, CLUSTER_MAX_SERVERS,
                       CLUSTER_AUTO_CONNECT);
    OSUtil::Send(registration, remoteClientAdminPid);
}

int32_t DeviceFractionCollection::clientRequestToSetupRemoteServer(TotabSignal& request)
{
    const std::string service = request.getStr(0, 0);
    const std::string server = request.getStr(1, 0);
    const int32_t index = request.hasArg(2) ? request.getInt(2, 0) : DEFAULT_SERVER_INDEX;
    if (!isCluster(service))
    {
        // The administration forwards only the services registered above.
        PANIC(("DeviceFractionCollection::clientRequestToSetupRemoteServer(): " + service +
               " ... wrong RemoteService request")
                  .c_str());
        return REPLY_NOT_HANDLED;
    }
    TRACE_STREAM(remoteScope, 1,
                 "DeviceFractionCollection::clientRequestToSetupRemoteServer(): " << service << " to server " << server
                                                                                   << " as #" << index);
    return cluster.masterRequestToBecomeClusterMaster(service, index);
}

void DeviceFractionCollection::clientOpenRemoteServer(const RemoteClientOpenSig& opened)
{
    auto connection = std::make_unique<RemoteConnectionInfo>(opened);
    connection->adminPid = opened.remoteHandlerPid;
    TRACE_STREAM(remoteScope, 1,
                 "DeviceFractionCollection::clientOpenRemoteServer(): " << opened.serviceName << " " << opened.moduleId
                                                                         << " RS-Id: 0x" << TraceFormat("%x", opened.rsid));
    const RemoteConnectionInfo& kept = *(openConnections[opened.rsid] = std::move(connection));
    if (isCluster(kept.serviceName))
        cluster.masterAddNewSlaveToClusterMap(kept.moduleId, kept.index, kept.rsid);
    sendParamsOnConnected(kept);
}

void DeviceFractionCollection::sendParamsOnConnected(const RemoteConnectionInfo& connection)
{
    // A new member learns the recovery state of its master.
    if (isCluster(connection.serviceName))
        cluster.announceRecoveryState();
}

void DeviceFractionCollection::clientCloseRemoteServer(const RemoteClientClosedSig& closed)
{
    if (closed.rsid == 0)
    {
        TRACE_STREAM(remoteScope, 1,
                     "DeviceFractionCollection::clientCloseRemoteServer(): " << closed.serviceName
                                                                             << " --> no server connected");
        if (isCluster(closed.serviceName))
            cluster.masterRemoveMeFromClusterMap();
        return;
    }
    auto found = openConnections.find(closed.rsid);
    if (found == openConnections.end())
    {
        TRACE_STREAM(remoteScope, 1,
                     "DeviceFractionCollection::clientCloseRemoteServer(): " << closed.serviceName << " RS-Id: 0x"
                                                                             << TraceFormat("%x", closed.rsid)
                                                                             << " not found");
        return;
    }
    if (isCluster(found->second->serviceName))
        cluster.masterRemoveSlaveByRSId(closed.rsid);
    TRACE_STREAM(remoteScope, 1,
                 "DeviceFractionCollection::clientCloseRemoteServer(): " << found->second->serviceName << " "
                                                                         << found->second->moduleId << " RS-Id: 0x"
                                                                         << TraceFormat("%x", closed.rsid));
    openConnections.erase(found);
}

void DeviceFractionCollection::handleFCClusterBroadcastSig(const FCClusterBroadcastSig& broadcast)
{
    FractionTrigger* trigger = nullptr;
    if (broadcast.event == BROADCAST_BEGIN)
    {
        fractionCounter = broadcast.value;
        TRACE_STREAM(remoteScope, 2,
                     "DeviceFractionCollection::handleFCClusterBroadcastSig(): BoF - fracCounter " << fractionCounter);
        trigger = cluster.receivedRemoteEventBeginOfFraction(fractionCounter);
    }
    else if (broadcast.event == BROADCAST_END)
    {
        const bool beginRecovery = broadcast.value != 0 && recoveryMode != 0 && cluster.isRecoveryFractionCollector();
        TRACE_STREAM(remoteScope, 2,
                     "DeviceFractionCollection::handleFCClusterBroadcastSig(): EoF - beginRecovery "
                         << trueFalse(beginRecovery));
        trigger = cluster.receivedRemoteEventEndOfFraction(beginRecovery);
    }
    else
        TRACE_STREAM(remoteScope, 1,
                     "DeviceFractionCollection::handleFCClusterBroadcastSig(): unknown event " << broadcast.event);
    if (trigger == nullptr)
        return;
    if (isInRun())
        pushTrigger(trigger);
    else
        delete trigger;
}
