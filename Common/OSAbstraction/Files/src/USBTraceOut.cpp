/*
 * Starts, stops and configures the processes that write the trace to the USB drive, one for each
 * block that has block information, or a single one in the caller's block when there is none. The
 * settings and the list of running processes are shared state behind one mutex. Settings are read
 * when a process is created, so configuring has to come before starting to have an effect.
 */
#include "USBTraceOut.h"

#include <mutex>
#include <vector>

#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "USBTraceOutProcess.h"

namespace
{
struct USBTraceOut
{
    std::mutex mutex;
    int priority = 21;
    uint32_t stackSize = 8000;
    uint32_t periodMs = 5000;
    // The running processes with their pids.
    std::vector<std::pair<USBTraceOutProcess*, int32_t>> processes;
};

USBTraceOut& program()
{
    static USBTraceOut state;
    return state;
}

// Creates and starts one process in block (0: the caller's); none when its thread cannot be made.
void startIn(USBTraceOut& state, int32_t block)
{
    auto* process = new USBTraceOutProcess(state.periodMs);
    int32_t pid = OSUtil::CreateProcess(process, "USBTraceOutProcess", state.stackSize, state.priority, block, 0);
    if (pid <= 0)
    {
        // Without a pid the process never enters the list, so stopping could not delete it later.
        delete process;
        return;
    }
    state.processes.emplace_back(process, pid);
    OSUtil::StartProcess(pid);
}
}  // namespace

void startUSBTraceOutProcesses()
{
    USBTraceOut& state = program();
    std::lock_guard<std::mutex> guard(state.mutex);
    bool anyBlock = false;
    for (int32_t block : OSUtil::GetBlockList())
    {
        if (!OSUtil::HasBlockInfo(block))
            continue;
        anyBlock = true;
        startIn(state, block);
    }
    if (!anyBlock)
        startIn(state, 0);
}

void stopUSBTraceOutProcesses()
{
    USBTraceOut& state = program();
    std::vector<std::pair<USBTraceOutProcess*, int32_t>> processes;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        // The list is emptied under the lock but the endless waits run outside it, so a process
        // that ends slowly does not block starting or configuring.
        processes.swap(state.processes);
    }
    for (auto& [process, pid] : processes)
    {
        (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
        delete process;
    }
}

void configureUSBTraceOut(int priority, uint32_t stackSize, uint32_t periodMs)
{
    USBTraceOut& state = program();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.priority = priority;
    state.stackSize = stackSize;
    state.periodMs = periodMs;
}
