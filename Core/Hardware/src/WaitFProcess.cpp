#include "WaitFProcess.h"

#include "EventController.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SyncSignal.h"
#include "VerifySignal.h"

#include <atomic>

namespace
{
constexpr int32_t TICKS_PER_DEFAULT_UNIT = 6;
constexpr int32_t NO_VERIFY_TARGET = -1;

std::atomic<WaitFProcess::DefaultWaitSource> defaultWaitSource{nullptr};

int32_t blockDefaultWait()
{
    WaitFProcess::DefaultWaitSource source = defaultWaitSource;
    return source != nullptr ? source() : 0;
}
}  // namespace

WaitFProcess::WaitFProcess(Condition condition, int32_t pendingTrigger, int32_t doneTrigger,
                           int32_t timeoutError, bool unitFlag)
    : AppTInt("WaitF", TICK_MS, STACK_SIZE, 0),
      condition(condition),
      verifyTarget(NO_VERIFY_TARGET),
      verifyCookie(0),
      pendingTrigger(pendingTrigger),
      doneTrigger(doneTrigger),
      timeoutError(timeoutError),
      ticksPerUnit(unitFlag ? 1 : TICKS_PER_DEFAULT_UNIT)
{
}

WaitFProcess::WaitFProcess(int32_t verifyTarget, int32_t verifyCookie, int32_t pendingTrigger, int32_t doneTrigger,
                           int32_t timeoutError, bool unitFlag)
    : AppTInt("WaitF", TICK_MS, STACK_SIZE, 0),
      condition(nullptr),
      verifyTarget(verifyTarget),
      verifyCookie(verifyCookie),
      pendingTrigger(pendingTrigger),
      doneTrigger(doneTrigger),
      timeoutError(timeoutError),
      ticksPerUnit(unitFlag ? 1 : TICKS_PER_DEFAULT_UNIT)
{
}

void WaitFProcess::setDefaultWaitSource(DefaultWaitSource source)
{
    defaultWaitSource = source;
}

WaitFProcess::~WaitFProcess()
{
    terminate();
    MutexLock<Mutex> lock(mutex);
    if (completion != nullptr)
        completion->free();
    completion = nullptr;
}

int32_t WaitFProcess::timeoutTicks(int32_t units) const
{
    if (units == DEFAULT_TIMEOUT)
        units = blockDefaultWait() / 10 * ticksPerUnit;
    if (units <= 0)
        return NO_TIMEOUT;
    // A time-out too long to count in ticks has none.
    const int64_t ticks = static_cast<int64_t>(units) * ticksPerUnit;
    return ticks < NO_TIMEOUT ? static_cast<int32_t>(ticks) : NO_TIMEOUT;
}

void WaitFProcess::start(int32_t units, SyncSignal* newCompletion)
{
    SyncSignal* previous = nullptr;
    bool first = false;
    {
        MutexLock<Mutex> lock(mutex);
        previous = completion;
        completion = newCompletion;
        timeout = timeoutTicks(units);
        armed = true;
        first = !started;
        started = true;
    }
    if (previous != nullptr)
        previous->Send(OSUtil::GetCurrentPid());
    if (first)
        Start();
}

void WaitFProcess::cancel()
{
    Ending ending;
    {
        MutexLock<Mutex> lock(mutex);
        ending = endLocked();
    }
    finish(ending);
}

int32_t WaitFProcess::remainingTime()
{
    MutexLock<Mutex> lock(mutex);
    return armed ? (timeout - elapsed) / ticksPerUnit : 0;
}

int32_t WaitFProcess::elapsedTime()
{
    MutexLock<Mutex> lock(mutex);
    return armed ? elapsed / ticksPerUnit : 0;
}

void WaitFProcess::setTimeout(int32_t units)
{
    MutexLock<Mutex> lock(mutex);
    if (armed)
        timeout = timeoutTicks(units);
}

void WaitFProcess::setCheckDivider(int32_t n)
{
    MutexLock<Mutex> lock(mutex);
    if (n > 0)
        checkDivider = n;
}

void WaitFProcess::pause()
{
    MutexLock<Mutex> lock(mutex);
    paused = true;
}

void WaitFProcess::resume()
{
    MutexLock<Mutex> lock(mutex);
    paused = false;
}

bool WaitFProcess::isArmed()
{
    MutexLock<Mutex> lock(mutex);
    return armed;
}

void WaitFProcess::tick()
{
    bool pending = false;
    bool timedOut = false;
    bool verify = false;
    Ending ending;
    {
        MutexLock<Mutex> lock(mutex);
        if (!armed || paused)
            return;
        ++elapsed;
        pending = elapsed == PENDING_TICK && pendingTrigger != 0;
        timedOut = elapsed >= timeout;
        const bool check = !timedOut && elapsed % checkDivider == 0;
        verify = check && verifyTarget != NO_VERIFY_TARGET;
        if (timedOut || (check && condition != nullptr && (condition() & 0xFF) != 0))
            ending = endLocked();
    }
    if (pending)
        EventController::sendTrigger(pendingTrigger);
    if (verify)
        OSUtil::Send(new VerifySignal(verifyCookie), verifyTarget);
    if (timedOut && timeoutError != 0)
        EventController::sendError(timeoutError, 0);
    finish(ending);
}

WaitFProcess::Ending WaitFProcess::endLocked()
{
    Ending ending;
    if (!armed)
        return ending;
    armed = false;
    elapsed = 0;
    ending.ended = true;
    ending.completion = completion;
    completion = nullptr;
    return ending;
}

void WaitFProcess::finish(const Ending& ending)
{
    if (!ending.ended)
        return;
    if (doneTrigger != 0)
        EventController::sendTrigger(doneTrigger);
    if (ending.completion != nullptr)
        ending.completion->Send(OSUtil::GetCurrentPid());
}
