#pragma once

#include "RunnableObject.h"
#include "TraceShell.h"

#include <atomic>
#include <cstdint>

// The process of one running shell command: its thread runs the command's function in onThreadStart
// and then sits in the ordinary run loop until the shell kills it, so that while the function runs it
// is a full process that may hunt, send, receive and wait. Its command runs on its own process's thread;
// the shell makes, starts and kills it.
class CmdHandler : public RunnableObject
{
public:
    static constexpr uint32_t STACK_SIZE = 6000;
    static constexpr int PRIORITY = 23;

    CmdHandler(TraceShell::CommandFunction function, int argc, char** argv);

    void onThreadStart() override;

    // Makes the process "CmdHandler" in block (0: the caller's block); its pid, or 0 / -1 as
    // OSUtil::CreateProcess answers when it cannot.
    int32_t CreateProcess(int32_t block);
    int32_t GetPid() const { return pid; }
    bool IsDone() const { return done.load(std::memory_order_acquire); }
    // The function's answer; UNKNOWN_COMMAND until it has returned.
    int GetResult() const { return result; }

private:
    std::atomic<bool> done;
    int result;
    TraceShell::CommandFunction function;
    int argc;
    char** argv;
    int32_t pid;
};
