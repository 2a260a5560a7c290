// The device's remote services: its registration as a client, the set-up requests of the block's
// remote-client administration, the client connections it holds, and the cluster's broadcasts.
#include "DeviceFractionCollection.h"

#include "Assertion.h"
#include "CanSlaveValveSig.h"
#include "FCClusterBroadcastSig.h"
#include "FractionTrigger.h"
#include "OSUtilSignal.h"
#include "FractionCollectionExternalTriggerSource.h"
#include "PeakDetectorParamsComplete.h"
#include "RegisterForRemoteServiceSig.h"
#include "RemoteActFlowCmdWrapperSig.h"
#include "RemoteClient.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "RemoteConnectionInfo.h"
#include "RepetitiveNotificationSignals.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
// Turns the messages about remote servers into device state. A set-up request only gets a reply
// code; the connection itself is made when the open signal arrives, is kept in openConnections
// under its rsid, goes to the peak-detector sources, the flow or the cluster by its service name,
// and then gets its first parameters. The close signal undoes this by rsid. Flow values and
// cluster broadcasts come in separately and update actualFlow and fractionCounter, and a broadcast
// may also yield a trigger for the run.
TraceScope& remoteScope = DeviceFractionCollection::traceScope();

constexpr const char* CLUSTER_SERVICE = "FC_Cluster";
constexpr const char* PEAK_DETECTION = "PeakDetection";
constexpr const char* PEAK_DETECTION_2 = "PeakDetection_2";
constexpr const char* ACTUAL_FLOW = "ActualFlow";
constexpr const char* CAN_SLAVE_VALVE = "CanSlaveValve";
constexpr const char* VALVE_PATH = "ValvePath";
constexpr const char* DQN_VALVE_POS = "DqnValvePos";
// Without an index a set-up takes the administration's first place.
constexpr int32_t DEFAULT_SERVER_INDEX = 1;
constexpr int32_t REPLY_ACCEPTED = 0;
constexpr int32_t REPLY_SERVER_TAKEN = 3633;
constexpr int32_t REPLY_NOT_OFFERED = 3635;
constexpr int32_t REPLY_NOT_HANDLED = 506;
// A begin broadcast carries the fraction counter in its value, an end broadcast a flag that asks
// for recovery.
constexpr int16_t BROADCAST_BEGIN = 1;
constexpr int16_t BROADCAST_END = 2;
constexpr uint16_t ACTUAL_FLOW_START = 1;
// CanSlaveValve and ValvePath both count as the path kind; only DqnValvePos has a kind of its own.
constexpr int32_t VALVE_KIND_PATH = 1;
constexpr int32_t VALVE_KIND_DQN = 2;

// The services this device is a client of, in the order of its registration.
struct ServiceEntry
{
    const char* name;
    int32_t changeEvent;
    bool useNVRam;
    int32_t maxServers;
    bool autoConnectAllowed;
};
constexpr ServiceEntry SERVICES[] = {
    {PEAK_DETECTION, 3511, true, 4, false}, {PEAK_DETECTION_2, 3511, true, 4, false},
    {CLUSTER_SERVICE, 3513, true, 5, false}, {ACTUAL_FLOW, 3518, true, 1, false},
    {CAN_SLAVE_VALVE, 3515, true, 1, false}, {VALVE_PATH, 3516, true, 1, false},
    {DQN_VALVE_POS, 3529, true, 1, false},
};

bool is(const std::string& service, const char* name)
{
    return RemoteClient::sameName(service, name);
}

bool isPeakDetection(const std::string& service)
{
    return is(service, PEAK_DETECTION) || is(service, PEAK_DETECTION_2);
}

bool isValve(const std::string& service)
{
    return is(service, CAN_SLAVE_VALVE) || is(service, VALVE_PATH) || is(service, DQN_VALVE_POS);
}

// The source kind of a peak-detection service.
int32_t peakKind(const std::string& service)
{
    return is(service, PEAK_DETECTION_2) ? FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION_2
                                         : FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION;
}

// The service's name as the device spells it (the cluster's valve commands go by it).
std::string canonical(const std::string& service)
{
    // The cluster gets the spelling of the table even if the signal's name differs from it in a
    // way that sameName accepts.
    for (const ServiceEntry& entry : SERVICES)
        if (is(service, entry.name))
            return entry.name;
    return service;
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
    for (const ServiceEntry& entry : SERVICES)
        registration->Fill(entry.name, entry.changeEvent, entry.useNVRam, entry.maxServers, entry.autoConnectAllowed);
    OSUtil::Send(registration, remoteClientAdminPid);
}

// Only answers and records no connection; that is left to clientOpenRemoteServer. The cluster
// decides on its own service, and only there does the index count. The three valve services share
// one place, so a connected ValvePath also makes a request for DqnValvePos end in
// REPLY_SERVER_TAKEN. Peak detection is accepted without a check here.
int32_t DeviceFractionCollection::clientRequestToSetupRemoteServer(TotabSignal& request)
{
    const std::string service = request.getStr(0, 0);
    const std::string server = request.getStr(1, 0);
    const int32_t index = request.hasArg(2) ? request.getInt(2, 0) : DEFAULT_SERVER_INDEX;
    const std::string opening =
        "DeviceFractionCollection::clientRequestToSetupRemoteServer(): " + service + " to server " + server;
    if (is(service, CLUSTER_SERVICE))
    {
        TRACE_STREAM(remoteScope, 1, opening << " as #" << index);
        return cluster.masterRequestToBecomeClusterMaster(service, index);
    }
    int32_t reply = REPLY_ACCEPTED;
    if (is(service, ACTUAL_FLOW))
        reply = actualFlowConnected ? REPLY_SERVER_TAKEN : REPLY_ACCEPTED;
    else if (isValve(service))
        reply = cluster.isClusterValveConnected() ? REPLY_SERVER_TAKEN : REPLY_ACCEPTED;
    else if (!isPeakDetection(service))
    {
        // The administration forwards only the services registered above.
        PANIC((opening + " ... wrong RemoteService request").c_str());
        return REPLY_NOT_HANDLED;
    }
    TRACE_STREAM(remoteScope, 1, opening << " --> reply " << reply);
    return reply;
}

// Stores the connection first, then registers it with the part of the device that uses the
// service, and sends parameters last.
void DeviceFractionCollection::clientOpenRemoteServer(const RemoteClientOpenSig& opened)
{
    auto connection = std::make_unique<RemoteConnectionInfo>(opened);
    // Later commands to this server are addressed to the handler that opened it, not to the
    // administration that was asked for the set-up.
    connection->adminPid = opened.remoteHandlerPid;
    TRACE_STREAM(remoteScope, 1,
                 "DeviceFractionCollection::clientOpenRemoteServer(): " << opened.serviceName << " " << opened.moduleId
                                                                         << " RS-Id: 0x" << TraceFormat("%x", opened.rsid));
    // The map owns the connection from here on, and kept refers to the stored object. An rsid that
    // is already present has its old connection replaced and destroyed.
    const RemoteConnectionInfo& kept = *(openConnections[opened.rsid] = std::move(connection));
    const std::string& service = kept.serviceName;
    if (isPeakDetection(service))
        peakDetectorSources.addSource(kept.adminPid, kept.rsid, peakKind(service), kept.moduleId);
    else if (is(service, ACTUAL_FLOW))
        setActualFlowConnected(true);
    else if (is(service, CLUSTER_SERVICE))
        cluster.masterAddNewSlaveToClusterMap(kept.moduleId, kept.index, kept.rsid);
    else if (isValve(service))
    {
        // Only the DQN valve passes on the index it was opened with; the path valves are entered
        // with index 1 whatever their connection says.
        const bool dqn = is(service, DQN_VALVE_POS);
        cluster.setClusterValveConnected(kept.rsid, dqn ? VALVE_KIND_DQN : VALVE_KIND_PATH, canonical(service),
                                         kept.moduleId, dqn ? kept.index : DEFAULT_SERVER_INDEX);
    }
    // Must follow the registration above: peak-detector parameters and the valve command go
    // through peakDetectorSources and cluster, which have to know the new server by then.
    sendParamsOnConnected(kept);
    proofUnclusteredPeakDetGPIOSources();
}

void DeviceFractionCollection::sendParamsOnConnected(const RemoteConnectionInfo& connection)
{
    const std::string& service = connection.serviceName;
    if (isPeakDetection(service))
    {
        // The sets are matched by server name, so a detector gets each set stored for its module,
        // and none if no set names it.
        for (const auto& [number, set] : peakDetectorParams)
            if (RemoteClient::sameName(set->getServer(), connection.moduleId))
                peakDetectorSources.sendParametersToPeakDetector(connection.moduleId, PeakDetectorParamsComplete(*set));
    }
    else if (is(service, CLUSTER_SERVICE))
        // A new member learns the recovery state of its master.
        cluster.announceRecoveryState();
    else if (is(service, ACTUAL_FLOW))
    {
        TRACE_STREAM(remoteScope, 1,
                     "DeviceFractionCollection::sendParamsOnConnected( " << ACTUAL_FLOW << " ): " << connection.moduleId);
        OSUtil::Send(new RemoteActFlowCmdWrapperSig(connection.rsid, ACTUAL_FLOW_START), connection.adminPid);
    }
    else if (isValve(service))
    {
        TRACE_STREAM(remoteScope, 1,
                     "DeviceFractionCollection::sendParamsOnConnected( " << service << " ): " << connection.moduleId);
        (void)cluster.switchClusterValve(1);
    }
}

// Finds the connection by rsid and goes by the service name stored at the opening, not by the one
// in the signal. A second close for the same rsid finds nothing and only leaves a trace line.
void DeviceFractionCollection::clientCloseRemoteServer(const RemoteClientClosedSig& closed)
{
    // An rsid of 0 stands for no connection, so the signal's service name has to decide. For the
    // cluster service this device itself leaves the cluster map; openConnections is not touched.
    if (closed.rsid == 0)
    {
        TRACE_STREAM(remoteScope, 1,
                     "DeviceFractionCollection::clientCloseRemoteServer(): " << closed.serviceName
                                                                             << " --> no server connected");
        if (is(closed.serviceName, CLUSTER_SERVICE))
            cluster.masterRemoveMeFromClusterMap();
        else
            dropSingleServer(closed.serviceName);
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
    const RemoteConnectionInfo& connection = *found->second;
    if (isPeakDetection(connection.serviceName))
        (void)peakDetectorSources.removeSource(closed.rsid);
    else if (is(connection.serviceName, CLUSTER_SERVICE))
        cluster.masterRemoveSlaveByRSId(closed.rsid);
    else
        // The one server of the service is gone: a new one may be set up, and a stale flow is not kept.
        dropSingleServer(connection.serviceName);
    TRACE_STREAM(remoteScope, 1,
                 "DeviceFractionCollection::clientCloseRemoteServer(): " << connection.serviceName << " "
                                                                         << connection.moduleId << " RS-Id: 0x"
                                                                         << TraceFormat("%x", closed.rsid));
    // The erase comes last because connection refers to the object that the map owns, and the
    // trace line above still reads it.
    openConnections.erase(found);
}

// Frees the place that clientRequestToSetupRemoteServer checks. Peak-detection names pass through
// without effect.
void DeviceFractionCollection::dropSingleServer(const std::string& service)
{
    if (is(service, ACTUAL_FLOW))
        setActualFlowConnected(false);
    else if (isValve(service))
        cluster.removeClusterValve();
}

// The opposite direction: here the other side wants this device as its server. Only the cluster
// service is offered, and the cluster's answer becomes the reply.
int32_t DeviceFractionCollection::serverConnectRemoteClient(const std::string& service, const std::string& client,
                                                            uint16_t rsid)
{
    if (!is(service, CLUSTER_SERVICE))
        return REPLY_NOT_OFFERED;
    TRACE_STREAM(remoteScope, 1,
                 "DeviceFractionCollection::serverConnectRemoteClient(): " << service << " " << client << " 0x"
                                                                           << TraceFormat("%x", rsid));
    return cluster.slaveConnectFCMaster(client, rsid);
}

// A repeated state is ignored, so the flow is not reset by a second open. On connecting, the flow
// starts at 0.0 until the server reports a value; on disconnecting, applyFlow goes back to the
// collector's flow.
void DeviceFractionCollection::setActualFlowConnected(bool connected)
{
    if (actualFlowConnected == connected)
        return;
    // Set before the calls below, since processActualFlow drops values while the flag is false and
    // applyFlow chooses its source by it.
    actualFlowConnected = connected;
    if (connected)
        processActualFlow(0.0);
    else
        applyFlow();
}

// Values count only while a server is connected, and an unchanged value is not sent on again.
void DeviceFractionCollection::processActualFlow(double flow)
{
    if (!actualFlowConnected || flow == actualFlow)
        return;
    TRACE_STREAM(remoteScope, 1, "ActualFlow: " << flow);
    actualFlow = flow;
    applyFlow();
}

// The single place where the flow in use is settled and passed to the repetitive notifications.
// With a server connected actualFlow stays as measured, otherwise it is overwritten by the
// collector's flow.
void DeviceFractionCollection::applyFlow()
{
    if (!actualFlowConnected)
        actualFlow = collector.getFlow();
    if (repetitiveNotificationAdminPid != -1)
        OSUtil::Send(new RepetitiveNotificationUpdateFlowSignal(actualFlow), repetitiveNotificationAdminPid);
}

// While an actual-flow server is connected, the new value is stored in the collector but does not
// take effect until that server is gone.
void DeviceFractionCollection::setConfiguredFlow(double flow)
{
    collector.setFlow(flow);
    applyFlow();
}

// Applies a fraction change that happened on another cluster member. The begin event also takes
// over that member's counter, so numbering continues across the cluster. What the cluster returns
// is a trigger owned by this method, or null if there is nothing to do.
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
        // Three conditions must hold together: the sender asks for recovery, recovery is switched
        // on, and this device is the recovery collector.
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
    // Outside a run the trigger would not be wanted, so it is deleted here; in a run its ownership
    // goes to pushTrigger.
    if (isInRun())
        pushTrigger(trigger);
    else
        delete trigger;
}

void DeviceFractionCollection::handleFCClusterIncrementFractionCounterSig(int32_t counter)
{
    TRACE_STREAM(remoteScope, 1, "DeviceFractionCollection::handleFCClusterIncrementFractionCounterSig(): " << counter);
    fractionCounter = counter;
}

// Sends the position to the first CanSlaveValve connection found and stops there, in line with the
// single server registered for that service. Without one, nothing is sent.
void DeviceFractionCollection::forwardValvePosition(int32_t position)
{
    for (const auto& [rsid, connection] : openConnections)
    {
        if (!is(connection->serviceName, CAN_SLAVE_VALVE))
            continue;
        OSUtil::Send(new CanSlaveValveCommandSig(rsid, 1, position), connection->adminPid);
        return;
    }
}
