#include "CanSlaveValveService.h"

#include "Assertion.h"
#include "CanSlaveValveDebugClient.h"
#include "CanSlaveValveSig.h"
#include "CanSlaveValveSignal.h"
#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "RegServiceSig.h"
#include "RequestConnectSig.h"
#include "RotaryValveCommandTable.h"
#include "ServiceAvailableSig.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scope("CanSlaveValveService");

constexpr const char* NAME = "CanSlaveValveService";
constexpr const char* SERVICE = "CanSlaveValve";
}  // namespace

CanSlaveValveService::CanSlaveValveService(int32_t valveIndex)
    : AppProcess(processName(valveIndex), PRIORITY, STACK_SIZE, 1),
      mValveIndex(valveIndex),
      mDebugClient(std::make_unique<CanSlaveValveDebugClient>())
{
}

CanSlaveValveService::~CanSlaveValveService()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // no time limit: false only for the caller itself
    (void)OSUtil::KillProcess(mDebugClient->GetPid(), OSUtil::WAIT_INFINITE);  // no time limit
    mDebugClient.reset();
}

const char* CanSlaveValveService::processName(int32_t)
{
    return NAME;
}

void CanSlaveValveService::Start()
{
    AppProcess::Start();
    mDebugClient->Start();
}

void CanSlaveValveService::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        mRemotePid = signal->getPid("Remote");
        mValvePid = signal->getPid(RotaryValveCommandTable::valveProcessName(mValveIndex));
    }
    AppProcess::DefaultInitHandler(signal);
}

void CanSlaveValveService::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6)
        mConnection.refusePending();
    AppProcess::DefaultDeInitHandler(signal);
}

void CanSlaveValveService::sigHandler(SigBase* signal)
{
    if (auto* request = signalCast<RequestConnectSig>(signal))
        onConnectRequest(request);
    else if (auto* disconnect = signalCast<DisconnectSig>(signal))
    {
        SignalHandle<DisconnectSig> owned(disconnect);
        onDisconnect(*disconnect);
    }
    else if (auto* command = signalCast<CanSlaveValveCommandSig>(signal))
    {
        SignalHandle<CanSlaveValveCommandSig> owned(command);
        onCommand(*command);
    }
    else if (auto* valve = signalCast<CanSlaveValveSignal>(signal))
    {
        SignalHandle<CanSlaveValveSignal> owned(valve);
        onValve(*valve);
    }
    else if (signalCast<GPInfoSignal>(signal) != nullptr)
    {
        signal->free();
        OSUtil::Send(new RegServiceSig(SERVICE), mRemotePid);
    }
    else
        handleSystemSignal(signal);
}

void CanSlaveValveService::onConnectRequest(RequestConnectSig* request)
{
    if (!mConnection.mayAccept())
    {
        TRACE_STREAM(scope, 1, "CanSlaveValveService rejects incoming connectsion request");
        mConnection.refuse(request);
        return;
    }
    TRACE_STREAM(scope, 1, "CanSlaveValveService accepts incoming connectsion request with RSID "
                               << request->rsid << " and sends TYPE_LOCK to valve");
    mConnection.accept(request);
    auto* lock = new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_LOCK);
    lock->setLockerName(request->moduleId);
    OSUtil::Send(lock, mValvePid);
}

void CanSlaveValveService::onDisconnect(const DisconnectSig& request)
{
    if (!mConnection.isClient(request.rsid))
    {
        TRACE_STREAM(scope, 1, "CanSlaveValveService ignores incoming disconnect request with unknown RSID " << request.rsid);
        return;
    }
    TRACE_STREAM(scope, 1, "CanSlaveValveService accepts incoming disconnect request with RSID "
                               << request.rsid << " and sends TYPE_UNLOCK to valve");
    OSUtil::Send(new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_UNLOCK), mValvePid);
    mConnection.startRelease();
}

void CanSlaveValveService::onCommand(const CanSlaveValveCommandSig& command)
{
    if (!mConnection.isClient(command.rsid))
    {
        TRACE_STREAM(scope, 1, "CanSlaveValveService ignores incoming CanSlaveValveCommandSig with unknown RSID " << command.rsid);
        return;
    }
    TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveCommandSig with command "
                               << command.getCode() << " and parameter " << command.getParameter()
                               << " and sends CanSlaveValveSignal to valve");
    auto* forward = new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_COMMAND);
    forward->setCommand(command.getCode(), command.getParameter());
    OSUtil::Send(forward, mValvePid);
}

void CanSlaveValveService::onValve(CanSlaveValveSignal& signal)
{
    switch (signal.GetType())
    {
    case CanSlaveValveSignal::TYPE_LOCK:
        onLockAnswer(signal);
        return;
    case CanSlaveValveSignal::TYPE_UNLOCK:
        onUnlock();
        return;
    case CanSlaveValveSignal::TYPE_AVAIL:
        onAvailable();
        return;
    case CanSlaveValveSignal::TYPE_EVENT:
    {
        int32_t event = 0;
        int32_t parameter = 0;
        signal.getEvent(event, parameter);
        // The valve may still report after its lock was dropped on the service's side: nobody listens.
        if (mConnection.getClient() == 0)
        {
            TRACE_STREAM(scope, 1, "CanSlaveValveService drops CanSlaveValveSignal with TYPE_EVENT, event "
                                       << event << ", parameter " << parameter << ": no client connected");
            return;
        }
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_EVENT, event "
                                   << event << ", parameter " << parameter);
        OSUtil::Send(new CanSlaveValveEventSig(mConnection.getClient(), static_cast<uint16_t>(event), parameter),
                     mRemotePid);
        return;
    }
    default:
        PANIC("unexpected type");
        return;
    }
}

void CanSlaveValveService::onLockAnswer(const CanSlaveValveSignal& answer)
{
    const bool granted = answer.getReply();
    TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_LOCK and reply "
                               << (granted ? "OK" : "error"));
    mConnection.answerLock(granted);
}

void CanSlaveValveService::onUnlock()
{
    uint16_t dropped = 0;
    switch (mConnection.unlock(dropped))
    {
    case ValveLockerConnection::Unlock::RELEASED:
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_UNLOCK and clears mDisconnectPending");
        break;
    case ValveLockerConnection::Unlock::DROPPED:
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_UNLOCK and sends DisconnectSig");
        OSUtil::Send(new DisconnectSig(dropped), mRemotePid);
        break;
    case ValveLockerConnection::Unlock::NOTHING:
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_UNLOCK and does nothing");
        break;
    }
}

void CanSlaveValveService::onAvailable()
{
    if (!mConnection.open())
    {
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_AVAIL and does nothing");
        return;
    }
    TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_AVAIL and send service available");
    OSUtil::Send(new ServiceAvailableSig, mRemotePid);
}
