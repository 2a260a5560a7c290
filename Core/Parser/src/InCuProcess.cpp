#include "InCuProcess.h"
#include "SWWatchdogLink.h"

#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "InCu.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
#include "StringTokenizer.h"
#include "Trace.h"

#include <utility>
#include <vector>

namespace
{
TraceScope createScope("InCuCreate");

constexpr int32_t PIDS_PHASE = 1;
constexpr int32_t SILENT_CLOSE_PHASE = 5;
constexpr uint16_t SMALLEST_BUFFER = 10;

// An absent process (0) is -1.
int32_t pidOrNone(int32_t pid)
{
    return pid == 0 ? -1 : pid;
}
}  // namespace

InCuProcess::InCuProcess(const std::string& coreName, std::shared_ptr<DiagBuffer> instructionLog,
                         std::shared_ptr<DiagBuffer> filteredLog, std::shared_ptr<DiagBuffer> rejectionLog)
    : CuProcess({"InCuProcess", "IN", 1, 1024, 1, 1024, 50, 10}), coreName(coreName),
      instructionLog(std::move(instructionLog)), filteredLog(std::move(filteredLog)),
      rejectionLog(std::move(rejectionLog))
{
    TRACE_STREAM(createScope, 1, "InCuProcess created for core " << coreName);
}

InCuProcess::~InCuProcess()
{
    // The units run on the process's thread and use the logs and the core name: it ends first.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void InCuProcess::sigHandler(SigBase* signal)
{
    if (signalCast<InstructionSignal>(signal) != nullptr)
        handleAnswer(signal);
    else
        handleSystemSignal(signal);
}

void InCuProcess::handleAnswer(SigBase* answer)
{
    std::vector<CuBase*> cus;
    collectCus(cus);
    for (CuBase* cu : cus)
    {
        if (static_cast<InCu*>(cu)->takeAnswer(answer))
            return;
    }
    // The unit that sent the instruction has been closed meanwhile.
    answer->free();
}

void InCuProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == PIDS_PHASE)
    {
        parserPid = signal->getPid("Parser");
        dynamicMiscMainPid = pidOrNone(signal->lookupPid("DynamicMiscMain"));
        parameterHandlerPid = pidOrNone(signal->lookupPid("ParameterHandler"));
    }
    CuProcess::DefaultInitHandler(signal);
}

void InCuProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == SILENT_CLOSE_PHASE)
    {
        parserPid = -1;
        dynamicMiscMainPid = -1;
        parameterHandlerPid = -1;
        std::vector<CuBase*> cus;
        collectCus(cus);
        for (CuBase* cu : cus)
            static_cast<InCu*>(cu)->clearPids();
    }
    CuProcess::DefaultDeInitHandler(signal);
}

bool InCuProcess::acceptBufferSizes(uint16_t outSize, uint16_t inSize)
{
    return outSize >= SMALLEST_BUFFER && inSize >= SMALLEST_BUFFER;
}

CuBase* InCuProcess::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new InCu(*this, controllerId, socketId, outSize, inSize);
}

void InCuProcess::logInstruction(int32_t controllerId, const std::string& text)
{
    if (instructionLog != nullptr)
        instructionLog->enter(nullptr, coreName.c_str(), static_cast<int>(controllerId), text.c_str());
    if (filteredLog != nullptr && !isActualValue(text))
        filteredLog->enter(nullptr, coreName.c_str(), static_cast<int>(controllerId), text.c_str());
}

void InCuProcess::logRejected(int32_t controllerId, const std::string& text)
{
    if (rejectionLog != nullptr)
        rejectionLog->enter(nullptr, coreName.c_str(), static_cast<int>(controllerId), text.c_str());
}

bool InCuProcess::isActualValue(const std::string& text)
{
    StringTokenizer words(text);
    const std::string first = words.At(0);
    const std::string word = first == "RA" || first == "RE" ? words.At(2) : first;
    return word.starts_with("ACT:");
}

SWWatchdogLink& InCuProcess::watchdog()
{
    static SWWatchdogLink link;
    return link;
}
