#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ThreadPriority.h"

// A host thread that is created behind a start gate: its function runs only after Resume, and not at
// all after Cancel. The thread runs detached; Wait observes its end with a bound, and the Thread object
// may be destroyed at any time (also by the thread itself) without ending or joining the thread. Any
// thread may start, cancel, wait for and destroy the object.
class Thread
{
public:
    using Function = void (*)(void* argument);

    // The least stack a thread gets, whatever size is asked for.
    static constexpr size_t MINIMUM_STACK_SIZE = 256 * 1024;
    // Time-out of Wait without limit.
    static constexpr uint32_t WAIT_INFINITE = 0xFFFFFFFFu;

    // The longest name the host gives a thread; a longer name is cut to its first characters.
    static constexpr size_t MAX_NAME_LENGTH = 15;

    // A new thread, waiting at its gate, that will call function(argument); IsValid answers false when
    // the host could not create it. stackSize is kept for listings; the thread gets at least
    // MINIMUM_STACK_SIZE (more in sanitizer builds). The thread carries the name (its first
    // MAX_NAME_LENGTH characters) in the host's thread listings and debuggers before its gate opens;
    // without one it keeps the name of the thread that created it.
    Thread(Function function, void* argument, size_t stackSize, const char* name = nullptr);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool IsValid() const;
    // Opens the gate: the function runs. Only the first Resume or Cancel counts.
    void Resume();
    // Opens the gate with "do not run": the thread ends without calling the function.
    void Cancel();
    // Waits at most timeoutMs for the thread to have returned from its function (or to have ended
    // without it); true when it has.
    bool Wait(uint32_t timeoutMs) const;
    // The kernel's id of the thread (decimal in listings); waits until the new thread has first run.
    long GetThreadId() const;
    size_t GetStackSize() const;
    // Best effort; never fails the caller. Before the new thread has first run it takes the priority
    // itself, still before its gate opens.
    void SetPriority(ThreadPriority priority);
    // The kernel's id of the calling thread.
    static long CurrentThreadId();

private:
    struct Control;
    static void* Start(void* control);

    std::shared_ptr<Control> control;
    size_t stackSize;
};
