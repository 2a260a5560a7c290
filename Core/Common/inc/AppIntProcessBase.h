#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "AppProcess.h"

class TraceScope;

// What the periodic process base (AppTInt) and the interrupt-service process base (AppInt) share: the
// state of the process's loop, its preparation against the core's interrupts, the handling of the
// system signals, the service of fast-semaphore counts, abort counting and the end of the process.
//
// The loop, the handlers and serviceInterrupt run on the process's own thread; Start, Stop, getPid and
// terminate are also called by other processes (the core's start and stop), so the state is atomic.
class AppIntProcessBase : public AppProcess
{
public:
    // States of the loop.
    static constexpr int32_t STATE_CREATED = 0;
    static constexpr int32_t STATE_PREPARED = 1;  // the core's interrupts are not open yet
    static constexpr int32_t STATE_RUNNING = 2;
    static constexpr int32_t STATE_DEINIT = 3;    // the loop goes on, without ticks
    static constexpr int32_t STATE_STOP_REQUESTED = 4;
    static constexpr int32_t STATE_LOOP_ENDED = 5;
    static constexpr int32_t STATE_TERMINATED = 6;

    static constexpr uint8_t PRIORITY = 1;

    // The texts and scopes of one base: its prefix ("AppTInt") and its six trace scopes.
    struct Traces
    {
        const char* prefix;
        TraceScope& defaultDispatcher;
        TraceScope& defaultHandler;
        TraceScope& dispatchSignal;
        TraceScope& preDispatchSignal;
        TraceScope& prepare;
        TraceScope& terminate;
    };

    // Ends the process and waits for it without limit.
    ~AppIntProcessBase() override;

    // Traces the signal and hands it to handleSystemSignal.
    void sigHandler(SigBase* signal) override;
    // A kill or the base's control signal terminates the process; INIT phase 4 opens the core's
    // interrupts and lets a prepared loop run, DEINIT phase 3 ends the ticks of a loop; a process whose
    // loop does not run keeps its state; the rest as in AppProcess.
    void handleSystemSignal(SigBase* signal) override;
    // Traces and deletes the signal.
    void DefaultHandler(SigBase* signal) override;
    // Prepares the process when it is still in its created state, then starts it.
    void Start() override;
    void Stop() override;

    // One fast-semaphore count; nothing by default.
    virtual void serviceInterrupt();
    // Running when the core's interrupts are open, else prepared; marks the core as using interrupts.
    virtual void prepare(int argument);
    virtual void terminate();

    // The process's pid, after preparing it when it is still in its created state.
    int32_t getPid();
    const std::string& getName() const { return GetName(); }
    uint32_t getStackSize() const { return stackSize; }
    int32_t getState() const { return state; }
    // Counts AbortBegin and clears the count at AbortDone while abort counting is set.
    void preDispatchSignal(SigBase* signal);
    bool isAbortCounting() const { return abortCounting; }
    void setAbortCounting() { abortCounting = true; }
    int32_t getAbortCount() const { return abortCount; }

protected:
    AppIntProcessBase(const char* name, uint32_t stackSize, int abortFlag, const Traces& traces);

    // The thread's preparation, without fast abort signals.
    void onThreadStart() override;
    // Whether the signal ends a process of this base.
    virtual bool isControlSignal(SigBase* signal) const = 0;
    // One received signal to its handler: a fast one unwrapped, through preDispatchSignal and route.
    void deliver(SigBase* signal);
    // Serves the fast-semaphore counts; false when a kill ended the wait.
    bool serveInterrupts();
    // Whether the loop goes on: prepared, running or de-initialising.
    bool looping() const;
    // Whether the caller is the process's own thread.
    bool onOwnThread() const;
    // The thread's loop: the tick or interrupt loop while the state is 1, 2 or 3, then the ordinary
    // receive loop until the process is killed. A kill that unwinds the first loop still takes the
    // process out of its timers, as the receive loop does.
    void run() override;
    // The tick or interrupt loop.
    virtual void runLoop() = 0;
    // Changes the state and wakes whoever waits for it to change.
    void setState(int32_t value)
    {
        state = value;
        state.notify_all();
    }
    // Changes the state to value only from the state from (as setState); whether it did.
    bool changeState(int32_t from, int32_t value)
    {
        if (!state.compare_exchange_strong(from, value))
            return false;
        state.notify_all();
        return true;
    }

    std::atomic<int32_t> state{STATE_CREATED};

private:
    const Traces& traces;
    uint32_t stackSize;
    std::atomic<bool> abortCounting;
    std::atomic<int32_t> abortCount{0};
};
