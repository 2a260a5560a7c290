#include "DynamicMiscBase.h"

#include "Assertion.h"
#include "CanSlaveAdministrator.h"
#include "CanSlaveAppSig.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "EventSignal.h"
#include "FwUpdateSig.h"
#include "GPFunctionSignal.h"
#include "GPInfoSignal.h"
#include "HostingCounters.h"
#include "InitSignal.h"
#include "MiscBaseCommandTable.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "ServiceSlot.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "VersionInfo.h"

#include <atomic>

namespace
{
std::atomic<uint8_t> moduleCores{0};
std::atomic<uint8_t> allProcesses{0};

bool isModuleCore(int32_t coreType)
{
    return coreType == 3 || coreType == 4;
}

bool hasProxy(int32_t coreType)
{
    return coreType == 5 || coreType == 6;
}

bool isHostedCore(int32_t coreType)
{
    return coreType >= 5;
}

void countDown(std::atomic<uint8_t>& counter)
{
    uint8_t value = counter.load();
    if (value == 0)
    {
        PANIC("Core mismatch");
        return;
    }
    while (!counter.compare_exchange_weak(value, static_cast<uint8_t>(value - 1)))
    {
    }
}

class DynamicMiscBaseMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override { return new DynamicMiscBase(setup.coreType); }
};

DynamicMiscBaseMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("DynamicMiscBase", maker);
}  // namespace

DynamicMiscBase::DynamicMiscBase(int32_t coreType)
    : AppProcess("DynamicMiscBase", PRIORITY, STACK_SIZE, 1), coreType(coreType)
{
    if (coreType < 3 || coreType > 8)
        PANIC("Unexpected core type");
    if (isModuleCore(coreType))
        ++moduleCores;
    instance = ++allProcesses;
}

DynamicMiscBase::~DynamicMiscBase()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    for (auto& [timer, action] : actionTimers)
        OSUtil::KillTimer(timer);
    dropSlaveQueue();
    if (isModuleCore(coreType))
        countDown(moduleCores);
    countDown(allProcesses);
}

uint8_t DynamicMiscBase::moduleCoreCount()
{
    return moduleCores.load();
}

uint8_t DynamicMiscBase::allCount()
{
    return allProcesses.load();
}

void DynamicMiscBase::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
    {
        moccaMessageHandlerPid = signal->lookupPid("MoccaMessageHandler");
        const int32_t staticMain = signal->lookupPid("StaticMiscMain");
        staticMiscMainPid = staticMain != 0 ? staticMain : -1;
        staticMiscBasePid = signal->getPid("StaticMiscBase");
        break;
    }
    case 2:
        if (hasProxy(coreType))
        {
            canSlaveProxyPid = signal->getPid("CanSlaveProxy");
            OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP_CLOCK), canSlaveProxyPid);
        }
        Parser::registerSyntaxList(MiscBaseCommandTable::mainRowCount(), MiscBaseCommandTable::mainRows());
        Parser::registerSyntaxList(1, &MiscBaseCommandTable::loadStateRow());
        break;
    case 6:
        if (CoreConfiguration::Exists())
            CoreConfiguration::Current()->Validate();
        if (hasProxy(coreType))
            distributeTime(OSUtil::GetTime());
        reportHostedCore("add ");
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void DynamicMiscBase::DefaultDeInitHandler(DeInitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        reportHostedCore("rem ");
        break;
    case 5:
        for (auto& [timer, action] : actionTimers)
            OSUtil::KillTimer(timer);
        actionTimers.clear();
        break;
    case 6:
        moccaMessageHandlerPid = 0;
        dropSlaveQueue();
        break;
    default:
        break;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void DynamicMiscBase::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* function = signalCast<GPFunctionSignal>(signal);
             function != nullptr &&
             (function->getFunction() == FUNCTION_SET_TIME || function->getFunction() == FUNCTION_DISTRIBUTE_TIME))
        handleFunction(function);
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
        expire(expiry);
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        // A repeated notice must not send the oldest message, which is on its way, a second time.
        if (!slaveConnected && !slaveQueue.empty())
            OSUtil::Send(slaveQueue.front(), canSlaveProxyPid);
        slaveConnected = true;
    }
    else if (signalCast<CanSlaveAppDataSig>(signal) != nullptr)
    {
        signal->free();
        slaveAnswered();
    }
    else if (auto* load = signalCast<FwUpdateSig>(signal))
    {
        loadState = load->GetState();
        loadError = load->GetError();
        signal->free();
    }
    else
        handleSystemSignal(signal);
}

void DynamicMiscBase::handleFunction(GPFunctionSignal* signal)
{
    const int32_t time = signal->getValue();
    if (signal->getFunction() == FUNCTION_SET_TIME)
        setTime(time, false);
    else
        distributeTime(time);
    signal->free();
}

void DynamicMiscBase::setTime(int64_t seconds, bool fromCommand)
{
    const auto time = static_cast<int32_t>(seconds);
    if (fromCommand && moccaMessageHandlerPid != 0)
        OSUtil::Send(new GPFunctionSignal(FUNCTION_MOCCA_TIME, time, 0, ""), moccaMessageHandlerPid);
    EventSignal::sendEvent('V', EVENT_NEW_TIME, time, 0, 0, false);
    distributeTime(seconds);
}

void DynamicMiscBase::distributeTime(int64_t seconds)
{
    // Without "StaticMiscBase" (its lookup panicked) nobody sets the clock.
    if (staticMiscBasePid != 0)
        OSUtil::Send(new GPFunctionSignal(FUNCTION_STATIC_TIME, static_cast<int32_t>(seconds), 0, ""),
                     staticMiscBasePid);
    if (canSlaveProxyPid == -1)
        return;
    const auto value = static_cast<uint32_t>(seconds);
    uint8_t* data = new uint8_t[4]{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                   static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    queueForSlave(new CanSlaveAppDataSig(GROUP_CLOCK, 0, data, 4));
}

void DynamicMiscBase::queueForSlave(CanSlaveAppDataSig* message)
{
    slaveQueue.push_back(message);
    if (slaveConnected && slaveQueue.size() == 1)
        OSUtil::Send(message, canSlaveProxyPid);
}

void DynamicMiscBase::dropSlaveQueue()
{
    // The oldest message of a connected slave is on its way already and no longer ours.
    if (slaveConnected && !slaveQueue.empty())
        slaveQueue.pop_front();
    for (CanSlaveAppDataSig* message : slaveQueue)
        message->free();
    slaveQueue.clear();
}

void DynamicMiscBase::slaveAnswered()
{
    // An answer with nothing queued acknowledges nothing.
    if (slaveQueue.empty())
        return;
    // The acknowledged message went to the proxy, which owns it since.
    slaveQueue.pop_front();
    if (!slaveQueue.empty())
        OSUtil::Send(slaveQueue.front(), canSlaveProxyPid);
}

void DynamicMiscBase::startAction(Action action, uint32_t ms)
{
    IntervalTimer* timer = OSUtil::SetTimer(ms, static_cast<uint32_t>(action), 1, nullptr);
    actionTimers[timer] = action;
}

void DynamicMiscBase::expire(TimeOverSignal* signal)
{
    const auto found = actionTimers.find(signal->getTimer());
    const auto action = static_cast<Action>(signal->getCookie());
    if (found != actionTimers.end())
        actionTimers.erase(found);
    signal->free();
    switch (action)
    {
    case Action::REMOVE_HOSTED_CORE:
        CanSlaveAdministrator::RemoveSlave(VersionInfo::GetType(), VersionInfo::GetSerialNumber());
        break;
    case Action::RESTART:
    case Action::SWITCH_FIRMWARE:
    {
        // Types 3 and 4 restart nothing here.
        if (!hasProxy(coreType) || canSlaveProxyPid == -1)
            return;
        const bool restartOwn = action == Action::RESTART;
        const bool resident = (coreType == 5) == restartOwn;
        OSUtil::Send(new CanSlaveAppDataSig(GROUP_BOOT, resident ? BOOT_RESIDENT : BOOT_MAIN, nullptr, 0),
                     canSlaveProxyPid);
        break;
    }
    }
}

void DynamicMiscBase::reportHostedCore(const char* prefix)
{
    if (!isHostedCore(coreType) || staticMiscMainPid == -1)
        return;
    const HostingCounters* counters = ServiceSlot<HostingCounters>::Get();
    const int inUse = counters != nullptr ? counters->getHostedCoreCount() : 0;
    const int limit = counters != nullptr ? counters->getMaxHostedCores() : 0;
    OSUtil::Send(new GPInfoSignal(0, GetPid(),
                                  prefix + VersionInfo::GetType() + ":" + VersionInfo::GetSerialNumber() +
                                      " used: " + std::to_string(inUse) + "/" + std::to_string(limit)),
                 staticMiscMainPid);
}

int32_t DynamicMiscBase::moduleMode() const
{
    const uint8_t modules = moduleCores.load();
    if (instance > modules)
        return coreType == 7 ? 4 : 3;
    if (instance == 1)
        return modules > 1 ? 1 : 0;
    return 2;
}
