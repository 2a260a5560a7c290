/*
 * A waitable flag: Set raises it, Wait sleeps until it is up, the time is over or a stop is
 * requested. Several Sets before a Wait count as one.
 */
#include "Event.h"

#include <chrono>

Event::Event(enum Reset mode, bool initiallySet) : resetMode(mode), signalled(initiallySet) {}

void Event::Set()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        signalled = true;
    }
    if (resetMode == Reset::Manual)
        changed.notify_all();
    else
        changed.notify_one();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    signalled = false;
}

bool Event::Wait(int32_t timeoutMs, std::stop_token stop)
{
    std::unique_lock<std::mutex> lock(mutex);
    auto isSignalled = [this] { return signalled; };
    bool set;
    if (timeoutMs < 0)
        set = changed.wait(lock, stop, isSignalled);
    else
        set = changed.wait_for(lock, stop, std::chrono::milliseconds(timeoutMs), isSignalled);
    // Cleared under the same lock, so one Set lets one automatic-reset waiter through; a manual
    // event stays set until Reset.
    if (set && resetMode == Reset::Automatic)
        signalled = false;
    return set;
}

bool Event::IsSet() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return signalled;
}
