#include "StaticDiagProcess.h"

#include "CntDesc.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DiagKinds.h"
#include "InitSignal.h"
#include "InstructionLogs.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "ServiceSlot.h"

#include <memory>

namespace
{
constexpr const char* INSTRUCTION_FORMAT = "%s, %d, %s";
constexpr int INSTRUCTION_ENTRY_SIZE = 85;

// The handles and the registries that the static core hands to the dynamic one. Written by the static
// diagnosis process; read by the dynamic core's main and diagnosis process.
struct Published
{
    Mutex lock;
    std::shared_ptr<DiagBuffer> instructions GUARDED_BY(lock);
    std::shared_ptr<DiagBuffer> filtered GUARDED_BY(lock);
    std::shared_ptr<DiagBuffer> rejections GUARDED_BY(lock);
    DiagProcess::Counters counters GUARDED_BY(lock);
    DiagProcess::Buffers buffers GUARDED_BY(lock);
};

Published& published()
{
    static Published table;
    return table;
}

// The dynamic cores' input units write into the static core's instruction logs.
class PublishedInstructionLogs final : public InstructionLogs
{
public:
    std::shared_ptr<DiagBuffer> instructions() override { return StaticDiagProcess::instructionBuffer(); }
    std::shared_ptr<DiagBuffer> filteredInstructions() override
    {
        return StaticDiagProcess::filteredInstructionBuffer();
    }
    std::shared_ptr<DiagBuffer> rejections() override { return StaticDiagProcess::rejectionBuffer(); }
};

PublishedInstructionLogs instructionLogs;
const ServiceSlot<InstructionLogs>::Registrar instructionLogsRegistrar(instructionLogs);
}  // namespace

StaticDiagProcess::StaticDiagProcess() = default;

StaticDiagProcess::~StaticDiagProcess()
{
    // The thread ends before the object stops being this variant.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    // The descriptors go with this process: the dynamic core no longer finds them.
    Published& shared = published();
    MutexLock guard(shared.lock);
    for (const auto& [name, counter] : counters)
        if (auto found = shared.counters.find(name); found != shared.counters.end() && found->second == counter)
            shared.counters.erase(found);
    for (const auto& [name, buffer] : buffers)
        if (auto found = shared.buffers.find(name); found != shared.buffers.end() && found->second == buffer)
            shared.buffers.erase(found);
}

void StaticDiagProcess::startPhase(InitSignal& signal)
{
    Published& shared = published();
    if (signal.getPhase() == 1)
    {
        auto make = [](const char* name, int32_t kind, size_t lines) {
            return std::make_shared<DiagBuffer>(name, INSTRUCTION_FORMAT, kind, lines, DIAG_TS_SECONDS,
                                                INSTRUCTION_ENTRY_SIZE);
        };
        auto instructions = make("INST", DIAG_NVRAM, 10);
        auto filtered = make("IINS", DIAG_RAM, 100);
        auto rejections = make("REPL", DIAG_NVRAM, 20);
        MutexLock guard(shared.lock);
        shared.instructions = std::move(instructions);
        shared.filtered = std::move(filtered);
        shared.rejections = std::move(rejections);
    }
    else if (signal.getPhase() == 4)
    {
        MutexLock guard(shared.lock);
        for (const auto& [name, counter] : counters)
            shared.counters[name] = counter;
        for (const auto& [name, buffer] : buffers)
            shared.buffers[name] = buffer;
    }
    else if (signal.getPhase() == 6)
        activate();
}

void StaticDiagProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6)
    {
        // The input units of dynamic cores that still hold a handle keep it until they go.
        std::shared_ptr<DiagBuffer> instructions;
        std::shared_ptr<DiagBuffer> filtered;
        std::shared_ptr<DiagBuffer> rejections;
        {
            Published& shared = published();
            MutexLock guard(shared.lock);
            instructions = std::move(shared.instructions);
            filtered = std::move(shared.filtered);
            rejections = std::move(shared.rejections);
        }
    }
    DiagProcess::DefaultDeInitHandler(signal);
}

std::shared_ptr<DiagBuffer> StaticDiagProcess::instructionBuffer()
{
    Published& shared = published();
    MutexLock guard(shared.lock);
    return shared.instructions;
}

std::shared_ptr<DiagBuffer> StaticDiagProcess::filteredInstructionBuffer()
{
    Published& shared = published();
    MutexLock guard(shared.lock);
    return shared.filtered;
}

std::shared_ptr<DiagBuffer> StaticDiagProcess::rejectionBuffer()
{
    Published& shared = published();
    MutexLock guard(shared.lock);
    return shared.rejections;
}

DiagProcess::Counters StaticDiagProcess::staticCoreCounters()
{
    Published& shared = published();
    MutexLock guard(shared.lock);
    return shared.counters;
}

DiagProcess::Buffers StaticDiagProcess::staticCoreBuffers()
{
    Published& shared = published();
    MutexLock guard(shared.lock);
    return shared.buffers;
}
