#pragma once

#include <atomic>
#include <cstdint>

#include "RunnableBase.h"

class SigBase;

// The object side of an interrupt process: the OS layer's interrupt thread calls the object's entry
// function again and again while the running flag is set (OSUtil::CreateInterruptProcess), and dispatch
// maps each call onto one operation of the object: the period has elapsed, a signal is waiting, a count
// of the process's own fast semaphore was taken. A kill request ends the object (onThreadEnd, onStop,
// running cleared). The per-class entry layer (InterruptEntry) binds an object to its thread. Its
// operations run on its own interrupt thread; other threads only make, start and kill it.
class InterruptProcess : public RunnableBase
{
public:
    typedef void (*EntryFunction)();

    InterruptProcess() : running(true) {}

    // Called once, when the object is bound to its thread.
    void onThreadStart() override {}
    // Interrupt processes have no run loop.
    void run() override {}
    // Called when a kill request arrives.
    void onThreadEnd() override {}
    // The period has elapsed.
    virtual void onPeriod() {}
    // Any signal other than a process-control signal; this one frees it.
    virtual void onSignal(SigBase* signal);
    // One count of the process's own fast semaphore was taken.
    virtual void onFastSem() {}
    // The function that the OS layer calls on the interrupt thread.
    virtual EntryFunction entryFunction() = 0;
    // After a kill request.
    virtual void onStop() {}
    // How many of the coming periods need no call on time, the next one due at nextDue (a value of
    // Clock::MonotonicCounter): the OS layer then sleeps until the period after them (or an earlier wake)
    // and makes their calls on waking, back to back and in order. Asked on the interrupt thread before
    // each wait; 0, the answer here, keeps a wake-up for every period.
    virtual uint64_t quietPeriods(uint64_t nextDue);
    // Ends the current wait of the interrupt process pid, so that it looks again at what is due and asks
    // its owner again how many periods are quiet. Any thread.
    static void wakeProcess(int32_t pid);

    // One call of the OS layer on the bound object, chosen by the caller's call mode. A waiting signal
    // is received here: a kill request ends the object, any other process-control signal is dropped,
    // and every other signal goes to onSignal, which owns it.
    void dispatch();

    // The interrupt thread keeps calling the entry function while it is set.
    std::atomic<bool> running;
    // When the period of the current onPeriod call was due (a value of Clock::MonotonicCounter); set by
    // the interrupt thread before each period call, read only on that thread.
    uint64_t periodDue = 0;
};
