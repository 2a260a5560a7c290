#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RunnableBase;
class RunnableObject;
class InterruptProcess;
class SigBase;
class SigConsumer;
class IntervalTimer;
class TimerHook;
class OSSemaphore;

// The real-time-OS model on host threads: processes (named threads with a priority, a stack size, a
// block and a signal queue), blocks, hunt by name, signal passing, clocks, delays, timers, semaphores
// and a few host services. Every operation is static; "the caller" is the registered process whose
// thread calls.
//
// Pids and block ids are 32-bit. -1 means none (or the caller, where an operation says so); sending to
// 0 or -1 destroys the signal.
//
// Any thread may call it; the operations that act on "the caller" need a registered process. A wait
// marked "a point where the caller may be ended" halts the calling process while it is stopped and
// ends it when it is killed: the kill unwinds the caller's thread from the wait to its root, so a
// process holds everything across such a wait by RAII (a signal in a SignalHandle, never a raw local).
class OSUtil
{
public:
    // ---- Processes and blocks ----

    // Pid of the main thread, registered as external process "MainThread" in block 1 before main.
    static constexpr int32_t MAIN_THREAD_PID = static_cast<int32_t>(0x88888888u);
    // Block of the main thread.
    static constexpr int32_t MAIN_BLOCK = 1;
    // Pids of external processes begin here; pids of created processes lie below.
    static constexpr uint32_t FIRST_EXTERNAL_PID = 0x10000000u;
    // Time-out of KillProcess that waits without limit.
    static constexpr uint32_t WAIT_INFINITE = 0xFFFFFFFFu;
    // Longest process name kept (a terminating zero follows).
    static constexpr size_t MAX_NAME_LENGTH = 99;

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

    // Owner states (RunnableBase::state).
    static constexpr int STATE_NO_PROCESS = 0;
    static constexpr int STATE_CREATED = 1;
    static constexpr int STATE_RUNNING = 2;
    static constexpr int STATE_ENDING = 3;

    // The information of one block.
    struct tBlockInfo
    {
        std::string name;
        std::string directory;  // sub-directory of the block's files; never holds "\", never begins or ends with "/"
        bool allowFlash = false;
    };

    // A new object process of owner, created stopped (StartProcess runs it). block 0 is the caller's
    // block. Answers its pid; 0 when the owner already has a process; -1 when no thread can be made.
    static int32_t CreateProcess(RunnableObject* owner, const char* name, uint32_t stackSize,
                                 int priority, int32_t block, int32_t userValue);
    // A new interrupt process without period, running at once (priority 25).
    static int32_t CreateInterruptProcess(InterruptProcess* owner, const char* name, uint32_t stackSize,
                                          int32_t block, int32_t userValue);
    // A new periodic interrupt process (period in ms), created stopped (priority 25).
    static int32_t CreateInterruptProcess(InterruptProcess* owner, uint32_t periodMs, const char* name,
                                          uint32_t stackSize, int32_t block, int32_t userValue);
    // Undoes one StopProcess or the initial stop.
    static void StartProcess(int32_t pid);
    // Stops the process at its next wait in the OS model; stops nest.
    static void StopProcess(int32_t pid);
    // Ends the process: a running object process ends its run loop when it takes the kill request in
    // its turn, or at once at a wait that cannot take it; a process that never ran ends without running.
    // True when it has ended (or was unknown), false when it did not end within timeoutMs. The wait for
    // the end is no point where the caller may be ended: a kill of the caller takes effect at its next
    // wait.
    [[nodiscard]] static bool KillProcess(int32_t pid, uint32_t timeoutMs);
    [[nodiscard]] static bool KillProcess(int32_t pid);
    // True as soon as the owner state is 2; polls every 4 ms. On time-out panics when asked to. A point
    // where the caller may be ended.
    [[nodiscard]] static bool WaitForExecuting(RunnableBase* owner, uint32_t timeoutMs, bool panicOnTimeout);

    // The caller's pid; -1 for a thread that is not a registered process.
    static int32_t GetCurrentPid();
    // The caller's block id; -1 for a thread that is not a registered process.
    static int32_t GetCurrentBlock();
    // The block of pid; -1 when unknown.
    static int32_t GetBlockOfPid(int32_t pid);
    // The name of pid (-1: the caller); "NoProcessName" when unknown.
    static std::string GetProcessName(int32_t pid);
    // The kind of pid; UNKNOWN when unknown.
    static ProcessKind GetProcessKind(int32_t pid);
    // True when signals wait in the queue of pid; false when it has none or pid is unknown.
    static bool HasQueuedSignals(int32_t pid);
    // 0 for every pid: the host keeps no priority in the record (the priority only selects the host
    // thread's priority at creation).
    static int GetProcessPriority(int32_t pid);
    // The call mode of the caller; CallMode::NONE when the caller has no record.
    static CallMode GetCurrentCallMode();
    // Makes the calling thread act as process pid (when known); answers the previous pid.
    static int32_t SwitchCurrentProcess(int32_t pid);
    // Finds a live process by name: the first one in the caller's block, else any. A hunt signal (copied
    // at once, the object freed) is delivered to the caller with the found process as sender, now or when
    // a process of that name starts. A hunt signal whose class has no factory is freed and never
    // delivered (it could not be made again from its copy); the hunt answers as without one.
    [[nodiscard]] static bool Hunt(const char* name, int32_t userWord, int32_t* pid, SigBase* huntSignal);
    // Receives from the queue of pid on its behalf. A point where the caller may be ended; the caller
    // acts as itself again before it unwinds.
    static SigBase* ReceiveAs(int32_t pid, const int* filter, int32_t timeoutMs);
    // Sends on behalf of pid.
    static void SendAs(SigBase* signal, int32_t destination, int32_t pid);
    // Number of records in the process table.
    static int GetProcessCount();

    // One process as the listings show it.
    struct tProcessEntry
    {
        int32_t pid = 0;
        int32_t block = 0;
        long threadId = 0;
        std::string name;
    };
    // Every process of the table, in table order.
    static std::vector<tProcessEntry> GetProcessEntries();
    // Ascending ids of the blocks that have at least one process.
    static std::vector<int32_t> GetBlockList();
    // The process listing of one block (0: all blocks); the text lives until the next call.
    // The listing and the two prints below are part of the trace library, which owns the console.
    static const std::string& GetProcessListText(int32_t block);
    // Prints the process listing on the console.
    static void PrintProcessList(bool onlyOwnBlock);
    // One console line per process except the main thread.
    static void PrintNotTerminatedProcesses();

    // A new block; an empty directory takes the name. The second word has no effect.
    static int32_t CreateBlock(const char* name, int32_t unused, const char* directory, bool allowFlash);
    // Removes the block's information; its processes are not touched.
    static void KillBlock(int32_t block);
    // The block's information (-1: the caller's block).
    static const tBlockInfo& GetBlockInfo(int32_t block);
    // Replaces the information of the caller's block.
    static void SetBlockInfo(const tBlockInfo& info);
    static bool HasBlockInfo(int32_t block);

    // ---- Signal passing ----

    // Class word of a plain element (SigPlain); plain signal numbers lie at or above it.
    static constexpr uint32_t PLAIN_CLASS_WORD = 30000;
    // Time-outs of Receive.
    static constexpr int32_t RECEIVE_WAIT_FOREVER = -1;
    static constexpr int32_t RECEIVE_NO_WAIT = 0;
    // Results of SendSynchronousSignal.
    static constexpr int SYNC_RETURNED = 0;
    static constexpr int SYNC_TIMEOUT = 1;
    static constexpr int SYNC_STOPPED_BY_HANDLER = 2;
    // Fast count of a process without fast semaphore.
    static constexpr int NO_FAST_SEM = 0x10000000;

    // Posts the signal to destination; the caller gives it up (undeliverable signals are freed).
    static void Send(SigBase* signal, int32_t destination);
    // Swaps consumer and reply consumer and sends the signal to its sender.
    static void Reply(SigBase* signal);
    // The next signal of the caller's queue that passes the filter ({n, ids...}: n = 0 any, n > 0 one of
    // the ids, n < 0 none of them; null: any), its sender set; null when timeoutMs (-1: no limit,
    // 0: only look) passed. A point where the caller may be ended.
    static SigBase* Receive(const int* filter, int32_t timeoutMs);
    // Sends signal to destination and waits until it comes back: SYNC_RETURNED (signal holds it again),
    // SYNC_TIMEOUT (signal is null), SYNC_STOPPED_BY_HANDLER (fastHandler's route answered 1 for a fast
    // signal that arrived meanwhile).
    // A returned signal that is not this one (the late answer of an earlier send that timed out) goes
    // back into the caller's queue as an ordinary signal, and the wait goes on.
    // SendSynchronousSignalBySignal: the same for a process's own synchronous send. The signal goes out
    // by its own Send (signal classes keep their sending rules), and fast signals routed through
    // fastHandler never end the wait: SYNC_RETURNED or SYNC_TIMEOUT.
    // Both are points where the caller may be ended.
    [[nodiscard]] static int SendSynchronousSignal(SigBase*& signal, int32_t destination, RunnableObject* fastHandler,
                                                   int32_t timeoutMs);
    [[nodiscard]] static int SendSynchronousSignalBySignal(SigBase*& signal, int32_t destination,
                                                           RunnableObject* fastHandler, int32_t timeoutMs);
    // Wraps the signal in a SigFast and sends that, so that it overtakes ordinary signals.
    static void SendFast(SigBase* signal, int32_t destination);
    // Posts a plain buffer (made by NewPlainElement) to destination; the queue takes it over.
    static void SendPlain(uint8_t* buffer, int32_t destination);
    // A new plain buffer of payloadSize bytes after its 4-byte signal number classWord; its sender is
    // the caller. The buffer holds the signal number (4 bytes) followed by the payload.
    static uint8_t* NewPlainElement(uint32_t payloadSize, uint32_t classWord);
    // Frees a plain buffer that was not posted.
    static void FreePlainElement(uint8_t* buffer);

    // Fast semaphore of a process (counting, maximum 1000).
    static void SetFastSem(int count, int32_t pid);
    static void SignalFastSem(int32_t pid);
    // Takes count counts of the caller's fast semaphore; with a running flag, a queued kill request
    // clears the flag and ends the wait. Without a running flag, a point where the caller may be ended.
    static void WaitFastSem(int count, bool* running);
    static int GetFastSemValue(int32_t pid);

    // ---- Clocks, delays, timer forwarding and host services ----

    static uint32_t GetMsTicks(uint32_t* microseconds = nullptr);
    static uint64_t GetMsTicks64(uint32_t* microseconds = nullptr);
    // Returns not before ms milliseconds have passed. A point where the caller may be ended.
    static void Delay(uint32_t ms);
    static int64_t GetTime(uint32_t* subSecond = nullptr, uint32_t* secondWord = nullptr);
    static void SetTime(int64_t seconds);
    static std::string GetTimeString();
    static size_t FormatTime(char* buffer, size_t size, const char* format);
    static IntervalTimer* SetTimer(uint32_t timeMs, uint32_t cookie, int32_t repetition,
                                   SigConsumer* consumer);
    static void KillTimer(IntervalTimer* handle);
    static void StopTimer(IntervalTimer* handle);
    static void ResumeTimer(IntervalTimer* handle);
    static void SetTimeBase(int32_t ms);
    static void ClockOut();
    static void SetTimerHook(TimerHook* hook);
    static bool IsDebuggerConnected();
    static std::string GetModulePath();
    static bool IsRunningInLibrary();
    // Runs the command line as a host program and waits at most 1 s for it. The wait is no point where
    // the caller may be ended.
    static void ExecuteSystemCommand(const char* commandLine);
    static std::string GetStackTrace();
    // The names under which the core management uses the two host services above.
    static void RunCommand(const char* commandLine) { ExecuteSystemCommand(commandLine); }
    static std::string GetCallStack() { return GetStackTrace(); }
    static void GetMemoryStatus(uint64_t& total, uint64_t& available);
    [[noreturn]] static void ExitProgram(int status);

    // ---- Semaphores ----

    static OSSemaphore* CreateSemaphore(int initialCount);
    static void DeleteSemaphore(OSSemaphore*& semaphore);
    // Takes one count, waiting without limit. A point where the caller may be ended.
    static void WaitSemaphore(OSSemaphore* semaphore);
    static void ReleaseSemaphore(OSSemaphore* semaphore);
    static int GetSemaphoreCount(const OSSemaphore* semaphore);
};

// Makes the calling foreign thread process pid (at least 0x10000000) named name in block.
void RegisterExternalProcess(const char* name, int32_t pid, int32_t block);
// Removes such a process.
void UnregisterExternalProcess(int32_t pid);
