#include "CanSlaveProxy.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "CanSlaveProxySignals.h"
#include "CoreManagementCanSlaveSignals.h"
#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "SlaveTimeOutSig.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceScope.h"

namespace
{
TraceScope proxyScope("CanSlaveProxy");

class CanSlaveProxyMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override
    {
        return new CanSlaveProxy(setup.busNodePid, setup.model, setup.serial);
    }
};

CanSlaveProxyMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("CanSlaveProxy", maker);
}  // namespace

CanSlaveProxy::CanSlaveProxy(int32_t nodePid, const std::string& typeText, const std::string& serialText)
    : AppProcess("CanSlaveProxy", PRIORITY, STACK_SIZE, 1), nodePid(nodePid), typeText(typeText),
      serialText(serialText)
{
}

CanSlaveProxy::~CanSlaveProxy()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void CanSlaveProxy::onThreadStart()
{
    AppProcess::onThreadStart();
    if (!OSUtil::Hunt("CanSlaveAdmin", 0, &adminPid, nullptr))
    {
        adminPid = -1;
        PANIC("Init: hunting CanSlaveAdmin failed");
    }
    OSUtil::Send(new CanSlaveProxyRegSig(GetPid(), CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL), nodePid);
}

void CanSlaveProxy::onThreadEnd()
{
    if (adminPid != -1)
        OSUtil::Send(new CanSlaveHostRemovedSig(typeText, serialText), adminPid);
    AppProcess::onThreadEnd();
}

void CanSlaveProxy::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        OSUtil::SetTimeBase(static_cast<int32_t>(TICK_MS));
        timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
    }
    AppProcess::DefaultInitHandler(signal);
}

void CanSlaveProxy::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        stopping = true;
        reportUnclaimed();
    }
    else if (signal->getPhase() == 6)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void CanSlaveProxy::sigHandler(SigBase* signal)
{
    if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        onTick();
    }
    else if (auto* notice = signalCast<CanSlaveProxyConnectSig>(signal))
        onConnectNotice(notice);
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
        onMessage(message);
    else if (auto* registration = signalCast<CanSlaveAppRegSig>(signal))
        onRegistration(registration);
    else
        handleSystemSignal(signal);
}

void CanSlaveProxy::onRegistration(CanSlaveAppRegSig* registration)
{
    SignalHandle<CanSlaveAppRegSig> held(registration);
    if (clients.count(registration->getGroup()) != 0)
    {
        PANIC("CanSlaveAppRegSig: group already in use");
        return;
    }
    clients.emplace(registration->getGroup(), registration->getPid());
    if (connected)
        OSUtil::Send(new CanSlaveAppConSig(), registration->getPid());
}

void CanSlaveProxy::onMessage(CanSlaveAppDataSig* message)
{
    SignalHandle<CanSlaveAppDataSig> held(message);
    if (stopping)
        return;
    if (message->channel == CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL)
    {
        aliveCountdown = ALIVE_TICKS;
        if (!connected)
        {
            connected = true;
            for (const auto& [group, pid] : clients)
                OSUtil::Send(new CanSlaveAppConSig(), pid);
        }
        // A message without data only proves that the slave is alive.
        if (message->length == 0)
            return;
        const auto client = clients.find(message->getGroup());
        if (client == clients.end())
        {
            dropUnclaimed(message->getGroup());
            return;
        }
        OSUtil::Send(held.release(), client->second);
        return;
    }
    heartbeatCountdown = HEARTBEAT_TICKS;
    if (!connected)
        return;
    message->destination = slaveNode;
    OSUtil::Send(held.release(), nodePid);
}

void CanSlaveProxy::dropUnclaimed(uint8_t group)
{
    // The slave's message: dropped rather than ending the program.
    if (unclaimedGroups.insert(group).second)
        TRACE_FORCE_STREAM("CanSlaveAppDataSig: no group client found");
    else
        ++unclaimedUntraced;
}

void CanSlaveProxy::reportUnclaimed()
{
    if (unclaimedUntraced == 0)
        return;
    TRACE_FORCE_STREAM("CanSlaveAppDataSig: no group client found for " << unclaimedUntraced << " more");
    unclaimedUntraced = 0;
}

void CanSlaveProxy::onConnectNotice(CanSlaveProxyConnectSig* notice)
{
    SignalHandle<CanSlaveProxyConnectSig> held(notice);
    if (notice->getNode() != NO_NODE || slaveNode == NO_NODE)
    {
        slaveNode = notice->getNode();
        return;
    }
    TRACE_STREAM(proxyScope, 1,
                 "CanSlaveProxy: CanSlaveProxyConnectSig for type " << typeText << " serno " << serialText);
    slaveLost();
}

void CanSlaveProxy::slaveLost()
{
    slaveNode = NO_NODE;
    connected = false;
    if (adminPid != -1)
        OSUtil::Send(new SlaveTimeOutSig(typeText, serialText), adminPid);
}

void CanSlaveProxy::onTick()
{
    if (stopping)
        return;
    reportUnclaimed();
    if (slaveNode != NO_NODE && --aliveCountdown < 1)
    {
        TRACE_STREAM(proxyScope, 1, "CanSlaveProxy: Slave TimeOut for type " << typeText << " serno " << serialText);
        slaveLost();
    }
    if (connected && --heartbeatCountdown < 1)
    {
        OSUtil::Send(new CanSlaveProxyHeartbeatSig(slaveNode), nodePid);
        heartbeatCountdown = HEARTBEAT_TICKS;
    }
}
