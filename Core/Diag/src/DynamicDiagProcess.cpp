#include "DynamicDiagProcess.h"

#include "BufDesc.h"
#include "CntDesc.h"
#include "DeInitSignal.h"
#include "DiCuControllerSignals.h"
#include "DiCuSignal.h"
#include "DiUsbProcess.h"
#include "DiagBuffer.h"
#include "DiagCycleTime.h"
#include "DiagKinds.h"
#include "DiagTaskSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "Parser.h"
#include "SignalHandle.h"
#include "StaticDiagProcess.h"
#include "TotabSignal.h"

#include <cstdio>

namespace
{
constexpr uint32_t OCCUPY_QUERY = 0x1;
constexpr uint32_t OCCUPY_NON_OFFICIALS = 0x400;
constexpr uint32_t OCCUPY_COUNTERS = 0x20000;
constexpr uint32_t OCCUPY_MISCELLANEOUS = 0x200000;
constexpr const char* OWNER = "DiagProcess";

const SyntaxTableEntry INSTRUCTIONS[] = {
    {"ACT:CNT? <inout:str><out:int><out:int><out:int>", DynamicDiagProcess::TOKEN_COUNTER_QUERY, OWNER, nullptr,
     OCCUPY_QUERY},
    {"DIAG:CLMT <inout:str>[<inout:int>]", DynamicDiagProcess::TOKEN_COUNTER_LIMIT, OWNER, nullptr, OCCUPY_COUNTERS},
    {"DIAG:CRST <inout:str>[<inout:int>]", DynamicDiagProcess::TOKEN_COUNTER_RESET, OWNER, nullptr, OCCUPY_COUNTERS},
    {"DIAG:LIST <inout:str>", DynamicDiagProcess::TOKEN_LIST, OWNER, nullptr, OCCUPY_QUERY},
    {"DIAG:~DMP <inout:str>", DynamicDiagProcess::TOKEN_DUMP, OWNER, nullptr, OCCUPY_NON_OFFICIALS},
    {"DIAG:~CYTI <inout:int>", DynamicDiagProcess::TOKEN_CYCLE_TIME, OWNER, nullptr, OCCUPY_NON_OFFICIALS},
    {"DIAG:~FILE <inout:str><inout:Int_0_4><inout:String_100>[<inout:Int_0_1>]", DynamicDiagProcess::TOKEN_FILE, OWNER,
     nullptr, OCCUPY_NON_OFFICIALS},
    {"DIAG:CLMT? <inout:str><out:int>", DynamicDiagProcess::TOKEN_LIMIT_QUERY, OWNER, nullptr, OCCUPY_QUERY},
    {"DIAG:USB <inout:str>", DynamicDiagProcess::TOKEN_USB, OWNER, nullptr, OCCUPY_MISCELLANEOUS},
};
}  // namespace

// The dump process is made while the core is built, so that it takes part in the core's phases.
DynamicDiagProcess::DynamicDiagProcess() : diUsbProcess(std::make_unique<DiUsbProcess>()) {}

DynamicDiagProcess::~DynamicDiagProcess()
{
    // The thread ends before the object stops being this variant.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    diUsbProcess.reset();
    listingBusy.clear();
}

void DynamicDiagProcess::Start()
{
    DiagProcess::Start();
    diUsbProcess->Start();
}

void DynamicDiagProcess::startPhase(InitSignal& signal)
{
    switch (signal.getPhase())
    {
    case 1:
        diCuPid = signal.getPid("DiCuProcess");
        diUsbPid = signal.getPid("DiUsbProcess");
        lsBuffer = std::make_unique<DiagBuffer>("LS", "%s, %d, %d", DIAG_RAM, 200, DIAG_TS_NONE, 4);
        cntBuffer = std::make_unique<DiagBuffer>("CNT", "%s, %d, %d, %d", DIAG_RAM, 200, DIAG_TS_NONE, 4);
        break;
    case 2:
        Parser::registerSyntaxList(static_cast<uint32_t>(std::size(INSTRUCTIONS)), INSTRUCTIONS);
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
    if (auto* command = signalCast<TotabSignal>(signal))
    {
        // "DIAG:LIST" may wait for a unit to open, and an end of the process there frees the instruction.
        SignalHandle<TotabSignal> held(command);
        handleInstruction(*held);
        held.release()->ReturnToSender();
        return true;
    }
    if (auto* opened = signalCast<DiCuOpenSignal>(signal))
    {
        listingBusy.try_emplace(opened->getControllerId(), 0);
        signal->free();
        return true;
    }
    if (auto* closed = signalCast<DiCuCloseSignal>(signal))
    {
        listingBusy.erase(closed->getControllerId());
        signal->free();
        return true;
    }
    if (auto* listing = signalCast<DiCuSignal>(signal))
    {
        listingReturned(listing);
        return true;
    }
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
        // The dump process has passed its phases on by now; it ends here.
        (void)OSUtil::KillProcess(diUsbProcess->GetPid(), OSUtil::WAIT_INFINITE);  // another process: never false
    }
    DiagProcess::DefaultDeInitHandler(signal);
}
