#pragma once

#include "RunnableObject.h"

#include <cstdint>

// The debugger-window trace output: a process "TraceOutProcess" that prints the line of every trace
// signal it receives to the debugger output (MsVSPrintToOutput) and frees every signal. Its handlers run
// on its own process's thread; other threads only make, start and kill it.
class TraceOutProcess : public RunnableObject
{
public:
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int PRIORITY = 12;

    void sigHandler(SigBase* signal) override;
};

// Creates and starts "TraceOutProcess" in the caller's block unless it exists, starts the file system
// and the trace server when the server is not started, and makes the process the calling block's
// output when the block has none.
void OpenTraceToMsVSDebugWnd();
// Removes the process from the calling block's output when it is that output, then ends it.
void CloseTraceToMsVSDebugWnd();
// The pid of "TraceOutProcess"; 0 when none.
int32_t GetTraceToMsVSDebugWndPid();

// Moves the trace-out process to the caller's block: removed from the output of every block, made the
// output of the caller's block; then "\nTrace Out Process Started\n" on the console.
void TraceOutOn();
// Removes the trace-out process from the output of every block.
void TraceOutOff();
