#pragma once

#include <cstdint>

class RunnableBase;
class RunnableObject;
class InterruptProcess;

// The real-time-OS model on host threads: processes (named threads with a priority, a stack size, a
// block and a signal queue), blocks, hunt by name, signal passing, clocks, delays, timers, semaphores
// and a few host services. Every operation is a function of OSUtil; "the caller" is the registered
// process whose thread calls. The operations are declared by topic, each topic in its own header so
// that a user sees only the part it calls: this one holds the life of a process (creation, start, stop,
// end); OSUtilProcessInfo.h, OSUtilBlock.h, OSUtilHunt.h, OSUtilSignal.h, OSUtilReceive.h,
// OSUtilFastSem.h, OSUtilClock.h, OSUtilHost.h and OSUtilSemaphore.h the rest.
//
// Pids and block ids are 32-bit. -1 means none (or the caller, where an operation says so); sending to
// 0 or -1 destroys the signal.
//
// Any thread may call it; the operations that act on "the caller" need a registered process. A wait
// marked "a point where the caller may be ended" halts the calling process while it is stopped and
// ends it when it is killed: the kill unwinds the caller's thread from the wait to its root, so a
// process holds everything across such a wait by RAII (a signal in a SignalHandle, never a raw local).
namespace OSUtil
{
// Time-out of KillProcess that waits without limit.
inline constexpr uint32_t WAIT_INFINITE = 0xFFFFFFFFu;

// Owner states (RunnableBase::state).
inline constexpr int STATE_NO_PROCESS = 0;
inline constexpr int STATE_CREATED = 1;
inline constexpr int STATE_RUNNING = 2;
inline constexpr int STATE_ENDING = 3;

// A new object process of owner, created stopped (StartProcess runs it). block 0 is the caller's
// block. Answers its pid; 0 when the owner already has a process; -1 when no thread can be made.
int32_t CreateProcess(RunnableObject* owner, const char* name, uint32_t stackSize, int priority, int32_t block,
                      int32_t userValue);
// A new interrupt process without period, running at once (priority 25).
int32_t CreateInterruptProcess(InterruptProcess* owner, const char* name, uint32_t stackSize, int32_t block,
                               int32_t userValue);
// A new periodic interrupt process (period in ms), created stopped (priority 25).
int32_t CreateInterruptProcess(InterruptProcess* owner, uint32_t periodMs, const char* name, uint32_t stackSize,
                               int32_t block, int32_t userValue);
// Undoes one StopProcess or the initial stop.
void StartProcess(int32_t pid);
// Stops the process at its next wait in the OS model; stops nest.
void StopProcess(int32_t pid);
// Ends the process: a running object process ends its run loop when it takes the kill request in
// its turn, or at once at a wait that cannot take it; a process that never ran ends without running.
// True when it has ended (or was unknown), false when it did not end within timeoutMs. The wait for
// the end is no point where the caller may be ended: a kill of the caller takes effect at its next
// wait.
[[nodiscard]] bool KillProcess(int32_t pid, uint32_t timeoutMs);
[[nodiscard]] bool KillProcess(int32_t pid);
// True as soon as the owner state is 2; polls every 4 ms. On time-out panics when asked to. A point
// where the caller may be ended.
[[nodiscard]] bool WaitForExecuting(RunnableBase* owner, uint32_t timeoutMs, bool panicOnTimeout);
}  // namespace OSUtil

// Makes the calling foreign thread process pid (at least 0x10000000) named name in block.
void RegisterExternalProcess(const char* name, int32_t pid, int32_t block);
// Removes such a process.
void UnregisterExternalProcess(int32_t pid);
