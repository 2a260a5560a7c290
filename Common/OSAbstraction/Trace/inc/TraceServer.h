#pragma once

#include "TraceScope.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class SigTrace;
class TraceAsyncReceiver;

// The trace server: routes ended trace lines to the output processes of the blocks that want them,
// keeps the registered blocks with their names and the trace settings, restores a block's stored
// trace configuration when it registers, and runs the trace command language (ExecuteCommand).
// Until Init every operation does nothing and lookups answer 0. Any thread may call it.
class TraceServer
{
public:
    // Block kinds of RegisterBlock.
    static constexpr int BLOCK_CORE = 0;
    static constexpr int BLOCK_SHARED = 1;

    // Prefix flags.
    static constexpr uint32_t PREFIX_TIME = 0x1;
    static constexpr uint32_t PREFIX_PROCESS = 0x2;
    static constexpr uint32_t PREFIX_FILE = 0x4;
    static constexpr uint32_t PREFIX_LINE = 0x8;
    static constexpr uint32_t PREFIX_TICKS = 0x10;
    static constexpr uint32_t PREFIX_BLOCK = 0x20;

    // Starts the server once (later calls return at once): shell block, shell words, sorted trace
    // functions and the calling core's stored configuration.
    static void Init();
    // Stops the server; names, shared blocks and output tables stay for a later Init.
    static void DeInit();
    static bool IsStarted();

    // Records the block's name; a shared block (kind 1) gets the lines of every block that wants
    // them. Unless suppressRestore, returns only when the block's stored configuration is in force.
    static void RegisterBlock(int32_t block, const char* name, int kind, bool suppressRestore);
    // Removes the block's name and shared entry, also while the server is stopped: the tables outlive a
    // stop, and a block that goes after it must still leave them.
    static void UnregisterBlock(int32_t block);
    // Registered blocks as ("0x%08X" id, name), in ascending block id order.
    static std::vector<std::pair<std::string, std::string>> ListBlocks();
    static bool IsSharedBlock(int32_t block);

    // The calling block's output process and USB output process (0 removes the entry).
    static void SetOutPID(int32_t pid);
    static void SetUSBOutPID(int32_t pid);
    // The output process of the block (-1: the calling block); 0 when none.
    static int32_t GetOutPID(int32_t block = -1);
    static int32_t GetUSBOutPID(int32_t block = -1);
    // Removes every block's output entry that names this process.
    static void RemoveOutPID(int32_t pid);

    // The calling block's asynchronous receiver; clearing a block without one panics "Block not found".
    // The clear returns once no delivery still calls the receiver, which may then go; a receiver never
    // clears itself while it takes a line.
    static void SetAsyncReceiver(TraceAsyncReceiver* receiver);
    static void ClearAsyncReceiver();

    // Runs one command of the trace command language; every answer is a forced trace line.
    static void ExecuteCommand(const std::string& command);

    // Hooks of the slave trace component, installed once.
    typedef void (*SlaveListHook)();
    typedef void (*SlaveScopeHook)(const std::string& scope, int value);
    typedef void (*SlaveCallHook)(int function, int p1, int p2, int p3);
    static void SetSlaveScopeListHook(SlaveListHook hook);
    static void SetSlaveFunctionListHook(SlaveListHook hook);
    static void SetSlaveStoreHook(SlaveListHook hook);
    static void SetSlaveScopeHook(SlaveScopeHook hook);
    static void SetSlaveCallHook(SlaveCallHook hook);

    // Settings (stored with the scopes in the configuration file).
    static bool GetBlockMode();
    static void SetBlockMode(bool on);
    static uint32_t GetPrefixFlags();
    static void SetPrefixFlags(uint32_t flags);
    static bool GetIntWarning();
    static void SetIntWarning(bool on);
    // Cleared by "set", "clear" and the shell word "bshell": the first core no longer takes the shell.
    static void ClearShellFollowsFirstCore();

    // Counters of copies sent to outputs and of copies skipped during an output table change.
    static uint32_t GetDeliveredLines();
    static uint32_t GetLostLines();

    // Line routing of TraceEnd and TraceEndForced (which delete the line afterwards).
    static void RouteLine(const SigTrace& line, uint32_t bits, const TraceBlockMasks& masks);
    static void RouteForcedLine(const SigTrace& line);
    // True when every line is wanted for the block regardless of its masks: flood mode, or a shared
    // block.
    static bool IgnoresBlockMasks(int32_t block);
};
