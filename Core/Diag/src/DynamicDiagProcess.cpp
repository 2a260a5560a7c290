#include "DynamicDiagProcess.h"

#include "BufDesc.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DiagCycleTime.h"
#include "DiagKinds.h"
#include "DiagTaskSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "StaticDiagProcess.h"

#include <cstdio>

DynamicDiagProcess::DynamicDiagProcess() = default;

DynamicDiagProcess::~DynamicDiagProcess()
{
    // The thread ends before the object stops being this variant.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

void DynamicDiagProcess::startPhase(InitSignal& signal)
{
    switch (signal.getPhase())
    {
    case 1:
        // The command unit and the dump process are looked up quietly: a core may run without them.
        diCuPid = signal.getPid("DiCuProcess", true);
        diUsbPid = signal.getPid("DiUsbProcess", true);
        lsBuffer = std::make_unique<DiagBuffer>("LS", "%s, %d, %d", DIAG_RAM, 200, DIAG_TS_NONE, 4);
        cntBuffer = std::make_unique<DiagBuffer>("CNT", "%s, %d, %d, %d", DIAG_RAM, 200, DIAG_TS_NONE, 4);
        break;
    case 3:
        cytiBuffer = std::make_unique<DiagBuffer>("CYTI", "%s", DIAG_RAM, 60, DIAG_TS_MILLISECONDS, 40);
        cycleLastSec = cycleLastMs = cycleFirstSec = cycleFirstMs = 0;
        cycleTime = std::make_unique<DiagCycleTime>();
        break;
    case 6:
        activate();
        mergeStaticCore();
        listBuffers();
        break;
    default:
        break;
    }
}

void DynamicDiagProcess::mergeStaticCore()
{
    for (const auto& [name, counter] : StaticDiagProcess::staticCoreCounters())
        counters.emplace(name, counter);
    for (const auto& [name, buffer] : StaticDiagProcess::staticCoreBuffers())
        buffers.emplace(name, buffer);
}

void DynamicDiagProcess::listBuffers()
{
    BufDesc* list = findBuffer("LS");
    if (list == nullptr)
        return;
    for (const auto& [name, buffer] : buffers)
    {
        int32_t timeMode = 0;
        int32_t lines = 0;
        {
            MutexLock guard(buffer->lock());
            timeMode = buffer->getTimeMode();
            lines = buffer->getEntryCount();
        }
        char line[32];
        std::snprintf(line, sizeof line, ", %u, %i", timeMode != DIAG_TS_NONE ? 1u : 0u, static_cast<int>(lines));
        const auto now = static_cast<uint32_t>(OSUtil::GetTime());
        MutexLock guard(list->lock());
        list->enter({name + line, now, 0});
    }
}

bool DynamicDiagProcess::handleOwnSignal(SigBase* signal)
{
    auto* task = signalCast<DiagTaskSignal>(signal);
    if (task == nullptr)
        return false;
    if (task->getTask() == DiagTaskSignal::TASK_DUMP)
    {
        for (const auto& [name, buffer] : buffers)
        {
            if (task->getBufferName() != "*" && task->getBufferName() != name)
                continue;
            MutexLock guard(buffer->lock());
            buffer->dump();
        }
    }
    signal->free();
    return true;
}

void DynamicDiagProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6)
    {
        lsBuffer.reset();
        cntBuffer.reset();
        cytiBuffer.reset();
        cycleTime.reset();
    }
    DiagProcess::DefaultDeInitHandler(signal);
}
