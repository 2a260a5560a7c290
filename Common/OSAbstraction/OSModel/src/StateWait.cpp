#include "StateWait.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Clock.h"
#include "OSUtil.h"
#include "ProcessWait.h"

namespace
{
// The number of changes so far: a waiter that saw the condition false waits for the next number, so a
// change between its test and its wait is not lost. The condition is tested without this lock, so it may
// take any lock of its own.
struct Changes
{
    std::mutex mutex;
    std::condition_variable_any changed;
    uint64_t count = 0;
};

Changes& changes()
{
    // Never destroyed: detached process threads may still notify while the program's statics go away.
    static Changes* instance = new Changes;
    return *instance;
}
}  // namespace

void StateWait::Notify()
{
    Changes& all = changes();
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        ++all.count;
    }
    all.changed.notify_all();
}

bool StateWait::WaitUntil(const std::function<bool()>& condition, uint32_t timeoutMs)
{
    Changes& all = changes();
    const bool limited = timeoutMs != OSUtil::WAIT_INFINITE;
    const uint64_t deadline = limited ? Clock::DeadlineAfterMs(timeoutMs) : 0;
    const std::stop_token kill = ProcessWait::KillToken();
    for (;;)
    {
        ProcessWait::SafePoint();
        uint64_t seen;
        {
            std::lock_guard<std::mutex> lock(all.mutex);
            seen = all.count;
        }
        if (condition())
            return true;
        std::unique_lock<std::mutex> lock(all.mutex);
        auto changedSince = [&all, seen] { return all.count != seen; };
        if (!limited)
        {
            all.changed.wait(lock, kill, changedSince);
            continue;
        }
        const uint32_t left = Clock::MsUntil(deadline);
        if (left == 0)
        {
            lock.unlock();
            return condition();
        }
        all.changed.wait_for(lock, kill, std::chrono::milliseconds(left), changedSince);
    }
}
