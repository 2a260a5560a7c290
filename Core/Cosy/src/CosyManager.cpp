#include "CosyManager.h"

#include "BlockMap/BlockMap.h"
#include "CosyEndSignal.h"
#include "EventController.h"
#include "InitSignal.h"
#include "ModifyInfoEventAgent.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "SignalHandle.h"
#include "StartInternalSignal.h"
#include "StopInternalSignal.h"
#include "Trace.h"

#include <cstdlib>

namespace
{
TraceScope managerScope("CosyManager");

struct ManagerTable
{
    Mutex lock;
    BlockMap<int32_t> byBlock GUARDED_BY(lock);
};

ManagerTable& managers()
{
    static ManagerTable table;
    return table;
}
}  // namespace

CosyManager::CosyManager() : AppProcess("Cosy", PRIORITY, STACK_SIZE, 1), block(OSUtil::GetCurrentBlock())
{
    ManagerTable& table = managers();
    MutexLock guard(table.lock);
    table.byBlock.Insert(block, GetPid());
}

CosyManager::~CosyManager()
{
    ManagerTable& table = managers();
    MutexLock guard(table.lock);
    table.byBlock.Remove(block);
}

int32_t CosyManager::managerPidOfBlock()
{
    ManagerTable& table = managers();
    MutexLock guard(table.lock);
    const int32_t current = OSUtil::GetCurrentBlock();
    return table.byBlock.Contains(current) ? table.byBlock.Get(current) : 0;
}

void CosyManager::sigHandler(SigBase* signal)
{
    if (auto* start = signalCast<StartInternalSignal>(signal))
        onStartInternal(start);
    else if (auto* stop = signalCast<StopInternalSignal>(signal))
    {
        // A module's stop of a list that does not exist is dropped.
        TRACE_STREAM(managerScope, 1, "COMA- stop of unknown list '" << stop->getSelector() << "' dropped");
        SignalHandle<StopInternalSignal> held(stop);
    }
    else
        handleSystemSignal(signal);
}

void CosyManager::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2 && ModifyInfoEventAgent::findAgent() == nullptr)
    {
        ModifyInfoEventAgent::createAgent();
        agentMade = true;
    }
    AppProcess::DefaultInitHandler(signal);
}

void CosyManager::onThreadEnd()
{
    if (agentMade)
        ModifyInfoEventAgent::destroyAgent();
    agentMade = false;
    AppProcess::onThreadEnd();
}

void CosyManager::onStartInternal(StartInternalSignal* signal)
{
    SignalHandle<StartInternalSignal> held(signal);
    const std::string& name = held->getSelector();
    const int32_t number = static_cast<int32_t>(std::strtol(name.c_str(), nullptr, 10));
    const int32_t code = reportStartError(checkExistAndStopped(name), number);
    TRACE_STREAM(managerScope, 1, "COMA- start of '" << name << "' refused with " << code);
    if (auto* finish = static_cast<CosyEndSignal*>(held->takeSignal()))
    {
        finish->setResult(code);
        finish->ReturnToSender();
    }
}

int32_t CosyManager::checkExistAndStopped(const std::string&) const
{
    return GetAbortCount() != 0 ? REPLY_ABORTING : REPLY_LIST_UNKNOWN;
}

int32_t CosyManager::reportStartError(int32_t code, int32_t number)
{
    if (code == REPLY_LIST_UNKNOWN)
        EventController::sendError(ERROR_LIST_UNKNOWN, number);
    return code;
}
