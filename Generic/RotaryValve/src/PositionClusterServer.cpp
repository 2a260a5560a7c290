/*
 * Puts the valve of this module at the service of a remote cluster client, passing signals between
 * the Remote process and the valve process. A connect request makes the valve lock, and the
 * valve's answer settles the request. After that, client events go to the valve and valve events
 * go back under the client's rsid, until a disconnect or the valve itself brings the unlock. The
 * connection object keeps the state of request and client, and the handlers here act on what it
 * reports.
 */
#include "PositionClusterServer.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PositionClusterServerSignal.h"
#include "RegServiceSig.h"
#include "RemoteValvePositionSig.h"
#include "RequestConnectSig.h"
#include "RotaryValveCommandTable.h"
#include "ServiceAvailableSig.h"
#include "SignalHandle.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scope("PositionClusterServer");

constexpr const char* NAMES[] = {"ValvePathServer", "ValvePath1Server", "ValvePath2Server"};
// Clients connect by these names, so they must stay equal to the SERVICES table in
// PositionClusterClient.cpp. The index must be 0, 1 or 2.
constexpr const char* SERVICES[] = {"ValvePath", "ValvePath1", "ValvePath2"};
// Events up to this number carry a cluster position, the later ones a path.
constexpr int32_t LAST_POSITION_EVENT = 5;
}  // namespace

PositionClusterServer::PositionClusterServer(int32_t valveIndex)
    : AppProcess(processName(valveIndex), PRIORITY, STACK_SIZE, 1),
      index(valveIndex)
{
}

// Ends the process before the connection and the other members are destroyed.
PositionClusterServer::~PositionClusterServer()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // no time limit: false only for the caller itself
}

const char* PositionClusterServer::processName(int32_t valveIndex)
{
    return NAMES[valveIndex];
}

const char* PositionClusterServer::serviceName(int32_t valveIndex)
{
    return SERVICES[valveIndex];
}

// Both process ids are fetched in phase 1, because the handlers below send to them without
// checking.
void PositionClusterServer::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        remotePid = signal->getPid("Remote");
        valvePid = signal->getPid(RotaryValveCommandTable::valveProcessName(index));
    }
    AppProcess::DefaultInitHandler(signal);
}

void PositionClusterServer::DefaultDeInitHandler(DeInitSignal* signal)
{
    // Requests still pending at shutdown are refused here, so that they do not stay without an
    // answer.
    if (signal->getPhase() == 6)
        connection.refusePending();
    AppProcess::DefaultDeInitHandler(signal);
}

void PositionClusterServer::sigHandler(SigBase* signal)
{
    // The request is passed on as a pointer and not wrapped in a SignalHandle, because the
    // connection takes it over, whether it is accepted or refused.
    if (auto* request = signalCast<RequestConnectSig>(signal))
        onConnectRequest(request);
    else if (auto* disconnect = signalCast<DisconnectSig>(signal))
    {
        SignalHandle<DisconnectSig> owned(disconnect);
        onDisconnect(*disconnect);
    }
    else if (auto* event = signalCast<RemoteValvePositionSig>(signal))
    {
        SignalHandle<RemoteValvePositionSig> owned(event);
        onClientEvent(*event);
    }
    else if (auto* valve = signalCast<PositionClusterServerSignal>(signal))
    {
        SignalHandle<PositionClusterServerSignal> owned(valve);
        onValve(*valve);
    }
    else if (signalCast<GPInfoSignal>(signal) != nullptr)
    {
        // Only the arrival of this signal matters, so it is freed unread; it prompts the
        // registration of the service with the Remote process.
        signal->free();
        OSUtil::Send(new RegServiceSig(serviceName(index)), remotePid);
    }
    else
        handleSystemSignal(signal);
}

// Accepting is only the first half: the client's request stays open until the valve has answered
// TYPE_LOCK in onValve.
void PositionClusterServer::onConnectRequest(RequestConnectSig* request)
{
    if (!connection.mayAccept())
    {
        TRACE_STREAM(scope, 1, GetName() << " rejects RequestConnectSig");
        connection.refuse(request);
        return;
    }
    TRACE_STREAM(scope, 1, GetName() << " accepts RequestConnectSig with RSID " << request->rsid
                                     << " and sends TYPE_LOCK to valve");
    connection.accept(request);
    // The request is still read after accept(), so accept() must not free it or hand it on.
    OSUtil::Send(new PositionClusterServerSignal(PositionClusterServerSignal::TYPE_LOCK, request->moduleId), valvePid);
}

// A disconnect for an rsid other than the current client's is ignored, so it cannot unlock the
// valve under that client. The release started here ends when the valve answers TYPE_UNLOCK.
void PositionClusterServer::onDisconnect(const DisconnectSig& request)
{
    if (!connection.isClient(request.rsid))
    {
        TRACE_STREAM(scope, 1, GetName() << " ignores DisconnectSig");
        return;
    }
    TRACE_STREAM(scope, 1, GetName() << " accepts DisconnectSig and sends TYPE_UNLOCK to valve");
    OSUtil::Send(new PositionClusterServerSignal(PositionClusterServerSignal::TYPE_UNLOCK), valvePid);
    connection.startRelease();
}

void PositionClusterServer::onClientEvent(const RemoteValvePositionSig& event)
{
    if (!connection.isClient(event.rsid))
    {
        TRACE_STREAM(scope, 1, GetName() << " ignores RemoteValvePositionSig");
        return;
    }
    const int32_t number = event.getEvent();
    TRACE_STREAM(scope, 1, GetName() << " receives RemoteValvePositionSig with event " << number
                                     << (number <= LAST_POSITION_EVENT ? " position " : " path ")
                                     << int{event.getPosition()});
    // The event number goes on unchanged, so the valve tells positions from paths by it: prepare
    // arrives as 0 for a position and as 6 for a path.
    OSUtil::Send(new PositionClusterServerSignal(number, event.getPosition()), valvePid);
}

// Handles both the valve's answers to lock and unlock and the signals it sends by itself, such as
// availability and switch events.
void PositionClusterServer::onValve(const PositionClusterServerSignal& signal)
{
    switch (signal.GetType())
    {
    case PositionClusterServerSignal::TYPE_LOCK:
        TRACE_STREAM(scope, 1, GetName() << " receives PositionClusterServerSignal with TYPE_LOCK and reply "
                                         << (signal.getAccepted() ? "OK" : "error"));
        connection.answerLock(signal.getAccepted());
        return;
    case PositionClusterServerSignal::TYPE_UNLOCK:
    {
        // unlock() fills in the rsid, which is used only for DROPPED. In that case the client did
        // not ask for the release and has to be told; after RELEASED no signal is needed.
        uint16_t dropped = 0;
        switch (connection.unlock(dropped))
        {
        case ValveLockerConnection::Unlock::RELEASED:
            TRACE_STREAM(scope, 1, GetName() << " receives PositionClusterServerSignal with TYPE_UNLOCK and clears mDisconnectPending");
            break;
        case ValveLockerConnection::Unlock::DROPPED:
            TRACE_STREAM(scope, 1, GetName() << " receives PositionClusterServerSignal with TYPE_UNLOCK and sends DisconnectSig");
            OSUtil::Send(new DisconnectSig(dropped), remotePid);
            break;
        case ValveLockerConnection::Unlock::NOTHING:
            TRACE_STREAM(scope, 1, GetName() << " receives PositionClusterServerSignal with TYPE_UNLOCK and does nothing");
            break;
        }
        return;
    }
    case PositionClusterServerSignal::TYPE_AVAIL:
        if (!connection.open())
        {
            TRACE_STREAM(scope, 1, GetName() << " receives PositionClusterServerSignal with TYPE_AVAIL and does nothing");
            return;
        }
        TRACE_STREAM(scope, 1, GetName() << " receives PositionClusterServerSignal with TYPE_AVAIL and sends service available");
        // A cluster client that receives this signal compares its partner lists again and can then
        // ask for the connection.
        OSUtil::Send(new ServiceAvailableSig, remotePid);
        return;
    case PositionClusterServerSignal::TYPE_EVENT:
    {
        // An rsid of 0 means that no client is connected, so there is nobody to send the event to.
        if (connection.getClient() == 0)
            return;
        int32_t number = 0;
        uint8_t value = 0;
        signal.getEvent(number, value);
        // Only the trace subtracts one: a value of 3 is shown as 2, while the signal below carries
        // 3.
        TRACE_STREAM(scope, 1, GetName() << " receives PositionClusterServerSignal with TYPE_EVENT, event " << number
                                         << ", parameter-1 " << int{value} - 1);
        auto* event = new RemoteValvePositionSig;
        event->rsid = connection.getClient();
        event->setEvent(number);
        event->setPosition(value);
        OSUtil::Send(event, remotePid);
        return;
    }
    default:
        PANIC("unexpected type");
        return;
    }
}
