#pragma once

#include <cstdint>
#include <stop_token>

class Semaphore;

// The waits of a process of the OS model. A process is stopped and killed cooperatively: every wait in
// the OS model (receive, delay, semaphores, the fast semaphore, the start gate) is a safe point at which
// the calling process halts while it is stopped (until it is started again or killed) and ends when a
// kill is pending. Ending unwinds the process's thread to its root, where its record is removed; no
// lock of the OS model is held across a safe point, and a process holds everything it owns across one
// by RAII. A thread that is not a registered process never halts and never ends here: its waits are
// plain waits. Any thread may call it; each call acts on the calling thread's own process.
class ProcessWait
{
public:
    // Halts while the caller is stopped; ends the caller when a kill is pending. A point where the
    // caller may be ended.
    static void SafePoint();
    // Whether the process pid sits at its start gate or halts while stopped, so that it runs no code of
    // its own until it is started; false for an unknown pid.
    static bool IsHalted(int32_t pid);
    // Sleeps ms milliseconds (a safe point before and after; a kill ends the sleep and the caller). A
    // point where the caller may be ended.
    static void Sleep(uint32_t ms);
    // Waits until the caller has a signal queued or a fast-semaphore count, or is woken (Wake), or
    // timeoutMs passed (-1: without limit), and takes nothing; answers at once when one of them is there
    // already. A point where the caller may be ended.
    static void AwaitWork(int32_t timeoutMs = -1);
    // Ends the wait for work of process pid in progress, or else its next one, so that it looks again at
    // what it waits for.
    static void Wake(int32_t pid);
    // Takes one count of the semaphore, waiting at most timeoutMs (-1: without limit); true when one was
    // taken. Halts while the caller is stopped and ends the caller when a kill is pending. A point where
    // the caller may be ended.
    static bool Acquire(Semaphore& semaphore, int32_t timeoutMs);

    // The building blocks of the waits above, for waits that handle a kill themselves.
    // Halts while the caller is stopped; false when a kill is pending. A wait, but no point where the
    // caller may be ended: the caller ends itself (EndProcess) or handles the kill.
    static bool HaltWhileStopped();
    // Whether a kill of the caller is pending.
    static bool KillPending();
    // A token that is stopped when the caller is killed (never, for a thread without record); the
    // platform's waits take it.
    static std::stop_token KillToken();
    // Ends the calling process: unwinds its thread to the thread's root. On a thread that is not a
    // process, or while the thread is already unwinding, it does nothing.
    static void EndProcess();
    // The calling process has taken its kill request (or was unwound by its kill) and is ending: from
    // now on its waits are plain waits, so that its remaining clean-up (leaving its timers, its end
    // handler, trace lines) runs to its end instead of being cut off by the kill.
    static void FinishWithoutKill();
    // Whether the calling thread finishes so and acts as its own process (an ending process, to which
    // nothing is delivered any more).
    static bool IsFinishing();
    // Ends a finishing process at a wait without limit that nothing can answer any more (a receive that
    // finds nothing queued), instead of blocking it for good. Elsewhere, and while the thread unwinds,
    // it does nothing.
    static void EndUnanswerableWait();
};
