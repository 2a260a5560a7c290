#pragma once

// The bare form of a receive queue for the benchmarks' references: one word that a thread waits for
// under a mutex and a condition variable, as plain threads hand each other work. Any thread may post;
// one thread takes.
#include <condition_variable>
#include <mutex>
#include <utility>

class BareMailbox
{
public:
    // Leaves a non-zero word and wakes the taker.
    void Post(int word)
    {
        {
            std::lock_guard lock(mutex);
            posted = word;
        }
        arrived.notify_one();
    }
    // Waits until a word is posted and takes it.
    int Take()
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [this] { return posted != 0; });
        return std::exchange(posted, 0);
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    int posted = 0;
};
