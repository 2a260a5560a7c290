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
    if (signal->getPhase() == 6 && mPendingRequest != nullptr)
    {
        mPendingRequest->refused = 1;
        mPendingRequest.release()->ReturnToSender();
    }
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
    if (mRsid != 0 || !mServiceAvailable || mPendingRequest != nullptr)
    {
        TRACE_STREAM(scope, 1, "CanSlaveValveService rejects incoming connectsion request");
        mServiceAvailable = false;
        request->refused = 1;
        request->ReturnToSender();
        return;
    }
    mRsid = request->rsid;
    TRACE_STREAM(scope, 1, "CanSlaveValveService accepts incoming connectsion request with RSID "
                               << mRsid << " and sends TYPE_LOCK to valve");
    mPendingRequest.reset(request);
    auto* lock = new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_LOCK);
    lock->setLockerName(request->moduleId);
    OSUtil::Send(lock, mValvePid);
}

void CanSlaveValveService::onDisconnect(const DisconnectSig& request)
{
    if (request.rsid != mRsid || mRsid == 0)
    {
        TRACE_STREAM(scope, 1, "CanSlaveValveService ignores incoming disconnect request with unknown RSID " << request.rsid);
        return;
    }
    TRACE_STREAM(scope, 1, "CanSlaveValveService accepts incoming disconnect request with RSID "
                               << request.rsid << " and sends TYPE_UNLOCK to valve");
    OSUtil::Send(new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_UNLOCK), mValvePid);
    mDisconnectPending = true;
}

void CanSlaveValveService::onCommand(const CanSlaveValveCommandSig& command)
{
    if (command.rsid != mRsid || mRsid == 0)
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
        if (mRsid == 0)
        {
            TRACE_STREAM(scope, 1, "CanSlaveValveService drops CanSlaveValveSignal with TYPE_EVENT, event "
                                       << event << ", parameter " << parameter << ": no client connected");
            return;
        }
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_EVENT, event "
                                   << event << ", parameter " << parameter);
        OSUtil::Send(new CanSlaveValveEventSig(mRsid, static_cast<uint16_t>(event), parameter), mRemotePid);
        return;
    }
    default:
        PANIC("unexpected type");
        return;
    }
}

void CanSlaveValveService::onLockAnswer(const CanSlaveValveSignal& answer)
{
    if (mPendingRequest == nullptr)
    {
        PANIC("unexpected lock");
        return;
    }
    const bool granted = answer.getReply();
    TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_LOCK and reply "
                               << (granted ? "OK" : "error"));
    if (!granted)
    {
        mServiceAvailable = false;
        mPendingRequest->refused = 1;
        mRsid = 0;
    }
    mPendingRequest.release()->ReturnToSender();
}

void CanSlaveValveService::onUnlock()
{
    if (mDisconnectPending)
    {
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_UNLOCK and clears mDisconnectPending");
        mRsid = 0;
        mDisconnectPending = false;
    }
    else if (mRsid != 0)
    {
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_UNLOCK and sends DisconnectSig");
        OSUtil::Send(new DisconnectSig(mRsid), mRemotePid);
        mRsid = 0;
        mServiceAvailable = false;
    }
    else
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_UNLOCK and does nothing");
}

void CanSlaveValveService::onAvailable()
{
    if (mServiceAvailable)
    {
        TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_AVAIL and does nothing");
        return;
    }
    TRACE_STREAM(scope, 1, "CanSlaveValveService receives CanSlaveValveSignal with TYPE_AVAIL and send service available");
    mServiceAvailable = true;
    OSUtil::Send(new ServiceAvailableSig, mRemotePid);
}
