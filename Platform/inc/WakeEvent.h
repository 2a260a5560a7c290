#pragma once

// A manual-reset event that a poll can wait on beside a socket (an eventfd): once set, every wait on
// it ends until it is reset. Any thread may set, reset or wait.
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
};
