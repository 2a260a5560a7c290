#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "AppProcess.h"

// The process "CanSlaveTraceProcess" of a hosted slave core (core types 5 and 6): it makes the slave's
// own trace configuration reachable from the module. The trace facility's slave commands and the debug
// shell's "CanSlaveTrace..." functions become messages of group 3 to the slave, sent through the core's
// "CanSlaveProxy"; the trace lines the slave sends back become forced trace lines of the module.
//
// One per block. Its handlers run on its own thread; the operations may be called from any process and
// act for the calling process's block.
class CanSlaveTraceProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 3;
    // Commands of group 3.
    static constexpr uint8_t SET_SCOPE = 0;
    static constexpr uint8_t TRACE_LINE = 1;
    static constexpr uint8_t STORE = 2;
    static constexpr uint8_t LIST_FUNCTIONS = 3;
    static constexpr uint8_t EXECUTE_FUNCTION = 4;
    static constexpr uint8_t LIST_SCOPES = 5;
    // Characters of a scope name that reach the slave.
    static constexpr size_t SCOPE_NAME_LENGTH = 15;

    CanSlaveTraceProcess();
    ~CanSlaveTraceProcess() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: the proxy; phase 2: the registration of group 3 and the trace facility's slave hooks.
    void DefaultInitHandler(InitSignal* signal) override;

    // The operations; outside a hosted slave core they answer "Command available for slave modules
    // only!", before the slave is connected they do nothing.
    static void SetScope(const std::string& name, int level);
    static void Store();
    static void ListFunctions();
    static void ExecuteFunction(int id, int parameter1, int parameter2, int parameter3);
    static void ListScopes();

private:
    // Sends the message to the slave through the proxy of the calling block's trace process.
    static void toSlave(uint8_t command, const uint8_t* data, uint8_t length);

    // Read by the operations on other threads.
    std::atomic<int32_t> proxyPid{-1};
    std::atomic<bool> connected{false};
};
