#pragma once

#include <cstdint>

#include "AppTInt.h"
#include "Mutex.h"

class SyncSignal;

// The wait process "WaitF": it waits, with a time-out, for a condition to become true and reports the
// outcome through the event controller (a pending trigger once the wait has lasted 6 ticks, a done
// trigger at every end, an error at the time-out) and through the completion sync of the instruction
// that started the wait. The condition is checked every checkDivider-th tick of 100 ms: by calling the
// condition function, or, in the verify form, by sending a VerifySignal to a process that checks it and
// ends the wait itself.
//
// start, cancel and remainingTime are called by the user's process, tick runs on the wait process's
// thread (or a test's); the wait's state is shared between them under one lock, which is held while the
// condition is called but never while a trigger, an error or the completion goes out, so that a wait
// ends exactly once. The user never calls these operations while it holds a lock the condition takes.
class WaitFProcess : public AppTInt
{
public:
    static constexpr uint32_t TICK_MS = 100;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The tick on which the pending trigger goes out.
    static constexpr int32_t PENDING_TICK = 6;
    // The time-out of a wait without one.
    static constexpr int32_t NO_TIMEOUT = 2147483647;
    // start's time-out that takes the block's default.
    static constexpr int32_t DEFAULT_TIMEOUT = -1;

    // The condition holds when the lowest byte of its answer is not 0; it is called on the wait
    // process's thread.
    using Condition = int32_t (*)();

    // The block's default wait value, of which a time-out of -1 takes a tenth; 0 without a source.
    using DefaultWaitSource = int32_t (*)();

    // A trigger or error of 0 is none; with unitFlag the time-outs are in ticks, else in units of 6
    // ticks.
    WaitFProcess(Condition condition, int32_t pendingTrigger, int32_t doneTrigger, int32_t timeoutError,
                 bool unitFlag);
    // The verify form: verifyTarget gets a VerifySignal with verifyCookie where the condition would be
    // checked.
    WaitFProcess(int32_t verifyTarget, int32_t verifyCookie, int32_t pendingTrigger, int32_t doneTrigger,
                 int32_t timeoutError, bool unitFlag);
    ~WaitFProcess() override;

    // Arms the wait with a time-out in units (0 or less: none; -1: the block's default) and the completion
    // sync to send at its end (taken, may be null). A completion still held from an earlier start goes out
    // at once; the ticks already waited are kept.
    void start(int32_t timeout, SyncSignal* completion);
    // Ends an armed wait; nothing when none is armed.
    void cancel();
    // The units left while armed, else 0.
    int32_t remainingTime();
    // The units waited while armed, else 0.
    int32_t elapsedTime();
    // Recomputes the time-out of an armed wait as start does.
    void setTimeout(int32_t timeout);
    // The condition is checked on every n-th tick; n of 0 or less is ignored.
    void setCheckDivider(int32_t n);
    // A paused wait does not count its ticks.
    void pause();
    void resume();
    bool isArmed();

    // Installed by the run coordination; null takes 0.
    static void setDefaultWaitSource(DefaultWaitSource source);

    // One tick of the wait.
    void tick() override;

private:
    // What an ending wait sends, gathered under the lock and sent after it.
    struct Ending
    {
        bool ended = false;
        SyncSignal* completion = nullptr;
    };

    Ending endLocked() REQUIRES(mutex);
    void finish(const Ending& ending);
    int32_t timeoutTicks(int32_t timeout) const;

    const Condition condition;
    const int32_t verifyTarget;
    const int32_t verifyCookie;
    const int32_t pendingTrigger;
    const int32_t doneTrigger;
    const int32_t timeoutError;
    const int32_t ticksPerUnit;

    Mutex mutex;
    bool armed GUARDED_BY(mutex) = false;
    bool started GUARDED_BY(mutex) = false;
    int32_t timeout GUARDED_BY(mutex) = NO_TIMEOUT;
    int32_t elapsed GUARDED_BY(mutex) = 0;
    bool paused GUARDED_BY(mutex) = false;
    int32_t checkDivider GUARDED_BY(mutex) = 1;
    SyncSignal* completion GUARDED_BY(mutex) = nullptr;
};
