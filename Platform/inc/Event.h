#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

// An event object: signalled by Set, cleared by Reset. A manual-reset event stays signalled and
// releases every waiter; an auto-reset event releases one waiter and clears itself. Any thread may set,
// reset and wait on it.
class Event
{
public:
    enum class Reset { Manual, Automatic };

    Event(Reset resetMode, bool initiallySet);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Waits until the event is signalled, at most timeoutMs (-1: without limit, 0: only look). True when
    // it was signalled; false on time-out or when the stop token was stopped first.
    bool Wait(int32_t timeoutMs, std::stop_token stop = {});
    bool IsSet() const;

private:
    mutable std::mutex mutex;
    std::condition_variable_any changed;
    const enum Reset resetMode;
    bool signalled;
};
