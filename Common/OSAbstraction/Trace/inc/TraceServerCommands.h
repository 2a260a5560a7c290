#pragma once

#include "TraceServer.h"

#include <atomic>
#include <string>

// The trace command language: list and change trace scopes, prefix, flood mode, store, restore and
// reset of the configuration, the interrupt ring, the trace functions ("flist", "call", "xcall") and
// the commands forwarded to a slave module. Every answer is a forced trace line. Any thread may call it;
// it acts for the block of the calling process.
class TraceServerCommands
{
public:
    // The hooks of the slave trace component; none until it installs them.
    struct SlaveHooks
    {
        std::atomic<TraceServer::SlaveListHook> scopeList{nullptr};
        std::atomic<TraceServer::SlaveListHook> functionList{nullptr};
        std::atomic<TraceServer::SlaveListHook> store{nullptr};
        std::atomic<TraceServer::SlaveScopeHook> scope{nullptr};
        std::atomic<TraceServer::SlaveCallHook> call{nullptr};
    };

    static SlaveHooks& Hooks();

    // Echoes the command, runs it and answers an unknown or failed command.
    static void Execute(const std::string& command);

    // The pause of "restore" between clearing the configuration and loading the stored one:
    // RESTORE_WAIT_MS unless a test sets a shorter one.
    static constexpr uint32_t RESTORE_WAIT_MS = 1000;
    static void SetRestoreWait(uint32_t milliseconds);
};
