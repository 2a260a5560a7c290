#include "PendingWrites.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
struct Writes
{
    std::mutex lock;
    std::condition_variable none;
    int count = 0;
};

Writes& writes()
{
    static Writes instance;
    return instance;
}
}  // namespace

void PendingWrites::Begin()
{
    std::lock_guard<std::mutex> guard(writes().lock);
    ++writes().count;
}

void PendingWrites::End()
{
    Writes& state = writes();
    std::lock_guard<std::mutex> guard(state.lock);
    if (--state.count == 0)
        state.none.notify_all();
}

int PendingWrites::Count()
{
    std::lock_guard<std::mutex> guard(writes().lock);
    return writes().count;
}

bool PendingWrites::WaitUntilNone(uint32_t timeoutMs)
{
    Writes& state = writes();
    std::unique_lock<std::mutex> guard(state.lock);
    return state.none.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&state] { return state.count <= 0; });
}
