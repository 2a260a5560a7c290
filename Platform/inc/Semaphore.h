#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

// A counting semaphore with a maximum count. Timed waits use the monotonic clock; a wait also ends
// when the stop token it was given is stopped. Any thread may take and release it.
class Semaphore
{
public:
    Semaphore(int initialCount, int maximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Takes one count, waiting at most timeoutMs (-1: without limit, 0: only look). True when a count
    // was taken; false on time-out or when the stop token was stopped first.
    bool Wait(int32_t timeoutMs, std::stop_token stop = {});
    // Gives count counts back; false (and nothing given) when that would exceed the maximum.
    bool Release(int count = 1);
    int GetCount() const;

private:
    mutable std::mutex mutex;
    std::condition_variable_any available;
    int count;
    const int maximum;
};
