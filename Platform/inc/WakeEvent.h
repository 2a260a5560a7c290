#pragma once

#include "Mutex.h"

#include <atomic>

// A manual-reset event that a poll can wait on beside a socket (an eventfd): once set, every wait on
// it ends until it is reset. IsSet answers without a system call, so that a thread that watches a
// socket can look at it between two reads. Any thread may set, reset or wait.
class WakeEvent
{
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits at most timeoutMs (negative: without limit) for the event; true when it is set.
    bool Wait(int timeoutMs) const;
    // The descriptor to poll for reading.
    int Descriptor() const { return descriptor; }

private:
    int descriptor;
    // Keeps the flag and the descriptor's state alike while Set and Reset meet.
    Mutex changing;
    std::atomic<bool> set{false};
};
