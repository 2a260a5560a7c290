#include "DQNValvePartners.h"

#include "ConnectSig.h"
#include "DQNValveTrace.h"
#include "DisconnectSig.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RemoteDqnValvePosSig.h"
#include "RemoteValvePositionSig.h"
#include "RequestConnectSig.h"
#include "RotaryValveModePositionCluster.h"
#include "ServiceInfoSig.h"
#include "Trace.h"
#include "VersionInfo.h"

namespace
{
using Events = RotaryValveModePositionCluster;
constexpr const char* VALVE_PATH = "ValvePath";
}  // namespace

DQNValvePartners::~DQNValvePartners()
{
    for (auto& [socket, request] : pendingRequests)
        request->free();
}

void DQNValvePartners::onRequestConnect(RequestConnectSig* request)
{
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::sigHandler(RequestConnectSig) -> connection received");
    if (valvePathConnection != 0)
    {
        admit(request);
        return;
    }
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::sigHandler(RequestConnectSig) -> connecting RS_VALVE_PATH");
    if (!connectRequested)
    {
        OSUtil::Send(new ConnectSig(VALVE_PATH, valvePathServer), remotePid);
        connectRequested = true;
    }
    // A repeated request of one socket replaces the one before, which is refused.
    auto [kept, inserted] = pendingRequests.emplace(request->rsid, request);
    if (!inserted)
    {
        kept->second->refused = 1;
        kept->second->ReturnToSender();
        kept->second = request;
    }
}

void DQNValvePartners::admit(RequestConnectSig* request)
{
    if (partners.size() < MAX_PARTNERS)
    {
        partners[request->rsid] = request->moduleId;
        TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::sigHandler(RequestConnectSig) -> connection accepted");
    }
    else
    {
        TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::sigHandler(RequestConnectSig) -> connection refused");
        request->refused = 1;
    }
    request->ReturnToSender();
}

void DQNValvePartners::onConnect(const ConnectSig& answer)
{
    connectRequested = false;
    const bool connected = answer.result == 0 && answer.rsid != 0;
    if (!connected)
    {
        TRACE_STREAM(dqnValveTraceScope, 1,
                     "DQNValveMain::sigHandler(ConnectSig) -> internal connection to ValvePath can not be established");
        valvePathConnection = 0;
    }
    else
        valvePathConnection = answer.rsid;
    for (auto& [socket, request] : pendingRequests)
    {
        if (connected)
            admit(request);
        else
        {
            request->refused = 1;
            request->ReturnToSender();
        }
    }
    pendingRequests.clear();
}

void DQNValvePartners::onDisconnect(const DisconnectSig& disconnect)
{
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::sigHandler(DisconnectSig) -> received");
    // The server's end of the connection closed: a later partner connects again.
    if (valvePathConnection != 0 && disconnect.rsid == valvePathConnection)
    {
        valvePathConnection = 0;
        switching = false;
        return;
    }
    if (partners.erase(disconnect.rsid) == 0 || !partners.empty() || valvePathConnection == 0)
        return;
    TRACE_STREAM(dqnValveTraceScope, 1,
                 "DQNValveMain::sigHandler(DisconnectSig) -> no DQN remote partner left, send disconnect to RS_VALVE_PATH");
    OSUtil::Send(new DisconnectSig(valvePathConnection), remotePid);
    valvePathConnection = 0;
    switching = false;
}

void DQNValvePartners::onValveRequest(const RemoteDqnValvePosSig& request, bool own)
{
    // Only a connected partner, or the valve's own command, requests a switch.
    if (!own && partners.count(request.rsid) == 0)
    {
        TRACE_STREAM(dqnValveTraceScope, 1,
                     "DQNValveMain::sigHandler(RemoteDqnValvePosSig) -> not from a partner, dropped: RSID " << request.rsid);
        return;
    }
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::sigHandler(RemoteDqnValvePosSig) -> received");
    if (valvePathConnection == 0)
    {
        TRACE_STREAM(dqnValveTraceScope, 1,
                     "DQNValveMain::sigHandler(RemoteDqnValvePosSig) -> ValvePath connection is not valid ignoring switch signal");
        return;
    }
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::sigHandler(RemoteDqnValvePosSig) -> ValvePath connection is valid");
    if ((request.selector != 0 && request.selector != 1) || (request.position != 0 && request.position != 1))
        return;
    requestedPosition = request.position + request.selector;
    triggerRotaryValveRS(requestedPosition);
}

void DQNValvePartners::triggerRotaryValveRS(int32_t position)
{
    if (switching)
    {
        TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::triggerRotaryValveRS -> switch is in progress, can't switch now");
        return;
    }
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::triggerRotaryValveRS -> now prepare switching, RS_EV_PREPARE_SWITCH");
    sendToServer(Events::RS_EV_PREPARE_SWITCH, position);
    switching = true;
    switchStart = OSUtil::GetMsTicks();
}

void DQNValvePartners::sendToServer(int32_t event, int32_t position) const
{
    auto* message = new RemoteValvePositionSig;
    message->rsid = valvePathConnection;
    message->setEvent(event);
    message->setPosition(position);
    OSUtil::Send(message, remotePid);
}

void DQNValvePartners::onServerAnswer(const RemoteValvePositionSig& answer)
{
    if (valvePathConnection == 0 || answer.rsid != valvePathConnection)
    {
        TRACE_STREAM(dqnValveTraceScope, 1,
                     "DQNValveMain::sigHandler(RemoteValvePositionSig) -> not on the ValvePath connection, dropped");
        return;
    }
    const int32_t event = answer.getEvent();
    const int32_t plain = event >= Events::PATH_EVENTS ? event - Events::PATH_EVENTS : event;
    switch (event > Events::RS_EV_SWITCH_ERROR + Events::PATH_EVENTS ? -1 : plain)
    {
    case Events::RS_EV_SWITCH_READY:
        TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::sigHandler(RemoteValvePositionSig) -> RS_EV_SWITCH_READY");
        sendToServer(Events::RS_EV_REQUEST_SWITCH, answer.getPosition());
        break;
    case Events::RS_EV_SWITCH_DONE:
        endSwitching("DQNValveMain::sigHandler(RemoteValvePositionSig) -> RS_EV_SWITCH_DONE, switching time: ");
        break;
    case Events::RS_EV_SWITCH_ERROR:
        endSwitching("DQNValveMain::sigHandler(RemoteValvePositionSig) -> RS_EV_SWITCH_ERROR, switching time: ");
        break;
    default:
        // Another module's server sent it: traced and dropped.
        TRACE_STREAM(dqnValveTraceScope, 1,
                     "unexpected event" << event << "-" << RemoteValvePositionSig::eventName(event));
        break;
    }
}

void DQNValvePartners::endSwitching(const char* text)
{
    switchEnd = OSUtil::GetMsTicks();
    TRACE_STREAM(dqnValveTraceScope, 1, text << (switchEnd - switchStart) << " ms");
    switching = false;
}

void DQNValvePartners::onServiceInfo(const ServiceInfoSig& info)
{
    const std::string identity = VersionInfo::GetType(-1) + ":" + VersionInfo::GetSerialNumber(-1);
    const size_t count = info.countModules(VALVE_PATH);
    for (size_t i = 0; i < count; ++i)
    {
        if (info.moduleId(VALVE_PATH, i) == identity)
        {
            valvePathServer = identity;
            return;
        }
    }
}
