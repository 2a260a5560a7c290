#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the OS model knows of its processes: the caller's pid and block, the name, kind and queue of a
// pid, the process table and its listings (the operations of OSUtil, OSUtil.h).
namespace OSUtil
{
// Pid of the main thread, registered as external process "MainThread" in block 1 before main.
inline constexpr int32_t MAIN_THREAD_PID = static_cast<int32_t>(0x88888888u);
// Block of the main thread.
inline constexpr int32_t MAIN_BLOCK = 1;
// Pids of external processes begin here; pids of created processes lie below.
inline constexpr uint32_t FIRST_EXTERNAL_PID = 0x10000000u;
// Longest process name kept (a terminating zero follows).
inline constexpr size_t MAX_NAME_LENGTH = 99;

// Process kinds. UNKNOWN answers an unknown pid and marks an external process; BACKGROUND is a
// kind the OS statistics show, of which this host makes none.
enum class ProcessKind : int
{
    UNKNOWN = 0,
    OBJECT = 2,
    INTERRUPT = 3,
    PERIODIC_INTERRUPT = 4,
    BACKGROUND = 6,
};

// Call modes of an interrupt process's entry function: why it is called.
enum class CallMode : int
{
    PERIOD = 0,    // the period has elapsed
    SIGNAL = 1,    // a signal is waiting
    FAST_SEM = 2,  // one fast-semaphore count was taken
    NONE = 3,      // between calls
};

// The caller's pid; -1 for a thread that is not a registered process.
int32_t GetCurrentPid();
// The caller's block id; -1 for a thread that is not a registered process.
int32_t GetCurrentBlock();
// The block of pid; -1 when unknown.
int32_t GetBlockOfPid(int32_t pid);
// The name of pid (-1: the caller); "NoProcessName" when unknown.
std::string GetProcessName(int32_t pid);
// The kind of pid; UNKNOWN when unknown.
ProcessKind GetProcessKind(int32_t pid);
// True when signals wait in the queue of pid; false when it has none or pid is unknown.
bool HasQueuedSignals(int32_t pid);
// 0 for every pid: the host keeps no priority in the record (the priority only selects the host
// thread's priority at creation).
int GetProcessPriority(int32_t pid);
// The call mode of the caller; CallMode::NONE when the caller has no record.
CallMode GetCurrentCallMode();
// Makes the calling thread act as process pid (when known); answers the previous pid.
int32_t SwitchCurrentProcess(int32_t pid);
// Number of records in the process table.
int GetProcessCount();

// One process as the listings show it.
struct tProcessEntry
{
    int32_t pid = 0;
    int32_t block = 0;
    long threadId = 0;
    std::string name;
};
// Every process of the table, in table order.
std::vector<tProcessEntry> GetProcessEntries();
// Ascending ids of the blocks that have at least one process.
std::vector<int32_t> GetBlockList();
// The process listing of one block (0: all blocks); the text lives until the next call.
// The listing and the two prints below are part of the trace library, which owns the console.
const std::string& GetProcessListText(int32_t block);
// Prints the process listing on the console.
void PrintProcessList(bool onlyOwnBlock);
// One console line per process except the main thread.
void PrintNotTerminatedProcesses();
}  // namespace OSUtil
