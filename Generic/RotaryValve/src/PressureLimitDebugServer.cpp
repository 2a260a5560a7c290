/*
 * Plays the part of a remote partner: it offers the pressure limit service, accepts clients and
 * answers each RS_EV_REDUCE_FLOW with RS_EV_FLOW_DONE after a random delay. Connect and disconnect
 * signals maintain mClients, a request starts a timer that carries the client's rsid, and the
 * expiry checks mClients before it answers. Other events are only traced.
 */
#include "PressureLimitDebugServer.h"

#include "DisconnectSig.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "PressureLimitCluster.h"
#include "RegServiceSig.h"
#include "RemotePressLimitEventSig.h"
#include "RequestConnectSig.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <string>

namespace
{
TraceScope scope("PressureLimitDebugServer");

// Known here for the trace only; the other event numbers come from PressureLimitCluster.
constexpr uint32_t RS_EV_CLEAR_LIMIT_PRESSURE = 5;

// Returns null for an unknown number, which onEvent uses to tell unknown events from known ones.
const char* eventName(uint32_t event)
{
    switch (event)
    {
    case PressureLimitCluster::RS_EV_SET_LIMIT:
        return "RS_EV_SET_LIMIT";
    case PressureLimitCluster::RS_EV_CLEAR_LIMIT:
        return "RS_EV_CLEAR_LIMIT";
    case PressureLimitCluster::RS_EV_REDUCE_FLOW:
        return "RS_EV_REDUCE_FLOW";
    case PressureLimitCluster::RS_EV_FLOW_DONE:
        return "RS_EV_FLOW_DONE";
    case PressureLimitCluster::RS_EV_RESTORE_FLOW:
        return "RS_EV_RESTORE_FLOW";
    case RS_EV_CLEAR_LIMIT_PRESSURE:
        return "RS_EV_CLEAR_LIMIT_PRESSURE";
    default:
        return nullptr;
    }
}
}  // namespace

PressureLimitDebugServer::PressureLimitDebugServer(int32_t remotePid)
    : AppProcess("PressureLimitDebugServer", PRIORITY, STACK_SIZE, 1),
      mRemotePid(remotePid),
      mRandom(std::random_device{}())
{
}

// The process is stopped first, so that no handler still uses mClients while it is cleared.
PressureLimitDebugServer::~PressureLimitDebugServer()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // no time limit: false only for the caller itself
    mClients.clear();
}

void PressureLimitDebugServer::onThreadStart()
{
    AppProcess::onThreadStart();
    OSUtil::Send(new RegServiceSig(PressureLimitCluster::SERVICE), mRemotePid);
}

void PressureLimitDebugServer::sigHandler(SigBase* signal)
{
    if (auto* request = signalCast<RequestConnectSig>(signal))
    {
        // Each request is accepted: the client is noted and the request itself goes back as the
        // answer.
        mClients.insert(request->rsid);
        TRACE_STREAM(scope, 1, "PressureLimitDebugServer received connect from " << request->rsid);
        request->ReturnToSender();
    }
    else if (auto* disconnect = signalCast<DisconnectSig>(signal))
    {
        // The handle releases the signal at the end of the branch, so the rsid can still be read
        // for the trace.
        SignalHandle<DisconnectSig> owned(disconnect);
        mClients.erase(disconnect->rsid);
        TRACE_STREAM(scope, 1, "PressureLimitDebugServer received disconnect from " << disconnect->rsid);
    }
    else if (auto* event = signalCast<RemotePressLimitEventWrapperSig>(signal))
    {
        SignalHandle<RemotePressLimitEventWrapperSig> owned(event);
        onEvent(*event);
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        SignalHandle<TimeOverSignal> owned(expiry);
        onTimer(*expiry);
    }
    else
        handleSystemSignal(signal);
}

void PressureLimitDebugServer::onEvent(const RemotePressLimitEventWrapperSig& event)
{
    const char* name = eventName(event.event);
    if (name == nullptr)
    {
        TRACE_STREAM(scope, 1, "PressureLimitDebugServer received unknown event " << event.event << " with pressure "
                                                                                  << event.pressure << " from " << event.rsid);
        return;
    }
    if (event.event != PressureLimitCluster::RS_EV_REDUCE_FLOW)
    {
        TRACE_STREAM(scope, 1, "PressureLimitDebugServer received " << name << " with pressure " << event.pressure
                                                                    << " from " << event.rsid);
        return;
    }
    // The remainder is 0 to 15, so the delay runs from 10 to 25 seconds: a remainder of 3 gives
    // 13000 ms.
    const uint32_t delayMs = (static_cast<uint32_t>(mRandom()) % 16 + 10) * 1000;
    // Each request has a timer of its own, which names its client.
    (void)OSUtil::SetTimer(delayMs, event.rsid, 1, nullptr);
    TRACE_STREAM(scope, 1, "PressureLimitDebugServer received RS_EV_REDUCE_FLOW with pressure "
                               << event.pressure << " from " << event.rsid << " and starts timeout");
}

void PressureLimitDebugServer::onTimer(const TimeOverSignal& expiry)
{
    // The cookie was set from an rsid, so the cast back to 16 bits gives the same number.
    const auto rsid = static_cast<uint16_t>(expiry.getCookie());
    // The client may have disconnected during the delay, and there is then nobody to confirm to.
    if (mClients.count(rsid) == 0)
    {
        TRACE_STREAM(scope, 1, "PressureLimitDebugServer doesn't send RS_EV_FLOW_DONE because " << rsid
                                                                                               << " isn't connected anymore");
        return;
    }
    OSUtil::Send(new RemotePressLimitEventWrapperSig(rsid, PressureLimitCluster::RS_EV_FLOW_DONE, 0), mRemotePid);
    TRACE_STREAM(scope, 1, "PressureLimitDebugServer sends RS_EV_FLOW_DONE to " << rsid);
}
