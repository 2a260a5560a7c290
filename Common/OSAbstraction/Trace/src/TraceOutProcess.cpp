/*
 * Runs a process that prints trace lines to the debugger output window and connects it to the
 * trace server. Opening creates the process once, starts the server if needed and enters the pid
 * as an output; closing withdraws the pid if the calling block uses it, kills the process and
 * deletes its object. Both hold one lock for their whole run, while processPid is atomic so that
 * the pid can be read without it. TraceOutOn and TraceOutOff switch just the output entry and
 * leave the process running.
 */
#include "TraceOutProcess.h"

#include "Console.h"
#include "DebugWindowOutput.h"
#include "OSUtil.h"
#include "SigTrace.h"
#include "Trace.h"
#include "TraceConfigStore.h"
#include "TraceServer.h"

#include <atomic>
#include <mutex>

namespace
{
std::mutex& processLock()
{
    static std::mutex lock;
    return lock;
}
TraceOutProcess* process = nullptr;
std::atomic<int32_t> processPid{0};
} // namespace

void TraceOutProcess::sigHandler(SigBase* signal)
{
    if (SigTrace* line = signalCast<SigTrace>(signal))
        MsVSPrintToOutput(line->getLine().c_str());
    signal->free();
}

void OpenTraceToMsVSDebugWnd()
{
    std::lock_guard<std::mutex> guard(processLock());
    if (processPid.load() == 0)
    {
        process = new TraceOutProcess();
        const int32_t pid = OSUtil::CreateProcess(process, "TraceOutProcess", TraceOutProcess::STACK_SIZE,
                                                  TraceOutProcess::PRIORITY, 0, 0);
        if (pid <= 0)
        {
            delete process;
            process = nullptr;
            return;
        }
        processPid.store(pid);
        OSUtil::StartProcess(pid);
    }
    // The output tables accept no change before Init has run, so this has to come before
    // SetOutPID.
    if (!TraceServer::IsStarted())
    {
        TraceConfigStore::Prepare();
        TraceServer::Init();
    }
    if (TraceServer::GetOutPID() == 0)
    {
        TraceServer::SetOutPID(processPid.load());
        SigTraceStream* line = new SigTraceStream();
        line->stream() << "Trace Out Process Started";
        TraceEndForced(line);
    }
}

void CloseTraceToMsVSDebugWnd()
{
    std::lock_guard<std::mutex> guard(processLock());
    const int32_t pid = processPid.load();
    if (pid == 0)
        return;
    if (TraceServer::GetOutPID() == pid)
        TraceServer::SetOutPID(0);
    (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    delete process;
    process = nullptr;
    processPid.store(0);
}

int32_t GetTraceToMsVSDebugWndPid()
{
    return processPid.load();
}

void TraceOutOn()
{
    const int32_t pid = GetTraceToMsVSDebugWndPid();
    if (pid != 0)
    {
        // RemoveOutPID drops the pid from the outputs of all blocks, so afterwards just the
        // calling block sends to it.
        TraceServer::RemoveOutPID(pid);
        TraceServer::SetOutPID(pid);
    }
    consolePrint("\nTrace Out Process Started\n");
}

void TraceOutOff()
{
    const int32_t pid = GetTraceToMsVSDebugWndPid();
    if (pid != 0)
        TraceServer::RemoveOutPID(pid);
}
