#pragma once

#include <atomic>

// The abstract base of every process object: the owner of a process of the OS model. Its one field is
// the owner state (OSUtil::STATE_*): 0 no process yet, 1 process created (its thread not yet past
// onThreadStart), 2 running, 3 ending or killed. The process's thread writes it while other processes
// read it, so it is atomic.
class RunnableBase
{
public:
    RunnableBase() : state(0) {}
    virtual ~RunnableBase() = default;
    RunnableBase(const RunnableBase&) = delete;
    RunnableBase& operator=(const RunnableBase&) = delete;

    // Called on the new thread before the run loop.
    virtual void onThreadStart() = 0;
    // The process's run loop.
    virtual void run() = 0;
    // Called after the run loop.
    virtual void onThreadEnd() = 0;

    std::atomic<int> state;
};
