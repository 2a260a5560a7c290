#include "CanSlaveTraceProcess.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CanSlaveAppSig.h"
#include "DynamicCoreParts.h"
#include "InitSignal.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceServer.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
struct ProcessMap
{
    Mutex mutex;
    BlockMap<CanSlaveTraceProcess*> processes GUARDED_BY(mutex);
};

ProcessMap& processMap()
{
    static ProcessMap map;
    return map;
}

class CanSlaveTraceProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new CanSlaveTraceProcess(); }
};

CanSlaveTraceProcessMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("CanSlaveTraceProcess", maker);

// The slave hooks of the trace facility.
void SetScopeHook(const std::string& name, int level)
{
    CanSlaveTraceProcess::SetScope(name, level);
}

void CallHook(int id, int parameter1, int parameter2, int parameter3)
{
    CanSlaveTraceProcess::ExecuteFunction(id, parameter1, parameter2, parameter3);
}

// The debug-shell functions.
int TraceFuncCommand(StringTokenizer& arguments)
{
    if (arguments.Count() < 1)
        return TraceFunction::PARAMETER_ERROR;
    int values[4] = {0, 0, 0, 0};
    for (unsigned index = 0; index < arguments.Count() && index < 4; ++index)
    {
        if (!arguments.GetInt(index, values[index]))
            return TraceFunction::PARAMETER_ERROR;
    }
    CanSlaveTraceProcess::ExecuteFunction(values[0], values[1], values[2], values[3]);
    return TraceFunction::SUCCESS;
}

int TraceFuncListCommand(StringTokenizer&)
{
    CanSlaveTraceProcess::ListFunctions();
    return TraceFunction::SUCCESS;
}

int TraceScopeCommand(StringTokenizer& arguments)
{
    // A quoted name, or "*" for every scope.
    std::string name = arguments.At(0);
    if (arguments.Count() < 1 || (name != "*" && !arguments.GetQuoted(0, name)))
        return TraceFunction::PARAMETER_ERROR;
    int level = 1;
    if (arguments.Count() > 1 && (!arguments.GetInt(1, level) || level > 3))
        return TraceFunction::PARAMETER_ERROR;
    CanSlaveTraceProcess::SetScope(name, level);
    return TraceFunction::SUCCESS;
}

int TraceScopeListCommand(StringTokenizer&)
{
    CanSlaveTraceProcess::ListScopes();
    return TraceFunction::SUCCESS;
}

int TraceStoreCommand(StringTokenizer&)
{
    CanSlaveTraceProcess::Store();
    return TraceFunction::SUCCESS;
}

// In this order, so that a call by a shorter name finds the function of that name first.
TraceFunction traceFuncFunction(&TraceFuncCommand,
                                "CanSlaveTraceFunc(<funcId> [,par1[,par2[,par3]]]) - execute trace function");
TraceFunction traceFuncListFunction(&TraceFuncListCommand, "CanSlaveTraceFuncList() - list all trace functions");
TraceFunction traceScopeFunction(&TraceScopeCommand,
                                 "CanSlaveTraceScope(<\"name\"|*> [,level]) - set trace scope, level 0..3, default 1");
TraceFunction traceScopeListFunction(&TraceScopeListCommand, "CanSlaveTraceScopeList() - list all trace scopes");
TraceFunction traceStoreFunction(&TraceStoreCommand, "CanSlaveTraceStore() - store trace configuration");

void PutWord(uint8_t* bytes, int value)
{
    bytes[0] = static_cast<uint8_t>((static_cast<uint32_t>(value) >> 8) & 0xFF);
    bytes[1] = static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
}
}  // namespace

CanSlaveTraceProcess::CanSlaveTraceProcess() : AppProcess("CanSlaveTraceProcess", PRIORITY, STACK_SIZE, 1)
{
    ProcessMap& map = processMap();
    MutexLock lock(map.mutex);
    map.processes.Insert(OSUtil::GetCurrentBlock(), this);
}

CanSlaveTraceProcess::~CanSlaveTraceProcess()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    ProcessMap& map = processMap();
    MutexLock lock(map.mutex);
    for (int index = 0; index < BlockMap<CanSlaveTraceProcess*>::SLOT_COUNT; ++index)
    {
        if (map.processes.SlotAt(index).value == this)
        {
            map.processes.Remove(map.processes.SlotAt(index).block);
            return;
        }
    }
    PANIC("Block not found");
}

void CanSlaveTraceProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        proxyPid = signal->getPid("CanSlaveProxy");
    }
    else if (signal->getPhase() == 2)
    {
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), proxyPid);
        TraceServer::SetSlaveCallHook(&CallHook);
        TraceServer::SetSlaveFunctionListHook(&CanSlaveTraceProcess::ListFunctions);
        TraceServer::SetSlaveScopeListHook(&CanSlaveTraceProcess::ListScopes);
        TraceServer::SetSlaveScopeHook(&SetScopeHook);
        TraceServer::SetSlaveStoreHook(&CanSlaveTraceProcess::Store);
    }
    AppProcess::DefaultInitHandler(signal);
}

void CanSlaveTraceProcess::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        connected = true;
        signal->free();
    }
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(message);
        const uint8_t length = message->getDataLength();
        const std::unique_ptr<uint8_t[]> data(message->takeData());
        if (message->getCommand() == TRACE_LINE && data != nullptr)
        {
            const char* text = reinterpret_cast<const char*>(data.get());
            TRACE_FORCE_STREAM(std::string(text, strnlen(text, length)));
        }
    }
    else
    {
        handleSystemSignal(signal);
    }
}

void CanSlaveTraceProcess::toSlave(uint8_t command, const uint8_t* data, uint8_t length)
{
    int32_t proxy = -1;
    {
        ProcessMap& map = processMap();
        MutexLock lock(map.mutex);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (!map.processes.Contains(block))
        {
            TRACE_FORCE_STREAM("Command available for slave modules only!");
            return;
        }
        const CanSlaveTraceProcess* process = map.processes.Get(block);
        if (!process->connected)
            return;
        proxy = process->proxyPid;
    }
    uint8_t* bytes = nullptr;
    if (length != 0)
    {
        bytes = new uint8_t[length];
        std::memcpy(bytes, data, length);
    }
    OSUtil::Send(new CanSlaveAppDataSig(GROUP, command, bytes, length), proxy);
}

void CanSlaveTraceProcess::SetScope(const std::string& name, int level)
{
    uint8_t data[1 + SCOPE_NAME_LENGTH + 1] = {static_cast<uint8_t>(level)};
    std::memcpy(data + 1, name.data(), std::min(name.size(), SCOPE_NAME_LENGTH));
    toSlave(SET_SCOPE, data, sizeof data);
}

void CanSlaveTraceProcess::Store()
{
    toSlave(STORE, nullptr, 0);
}

void CanSlaveTraceProcess::ListFunctions()
{
    toSlave(LIST_FUNCTIONS, nullptr, 0);
}

void CanSlaveTraceProcess::ExecuteFunction(int id, int parameter1, int parameter2, int parameter3)
{
    uint8_t data[8];
    PutWord(data, id);
    PutWord(data + 2, parameter1);
    PutWord(data + 4, parameter2);
    PutWord(data + 6, parameter3);
    toSlave(EXECUTE_FUNCTION, data, sizeof data);
}

void CanSlaveTraceProcess::ListScopes()
{
    toSlave(LIST_SCOPES, nullptr, 0);
}
