#include "WaitFProcess.h"

#include "EventController.h"
#include "OSUtilProcessInfo.h"
#include "SyncSignal.h"

namespace
{
constexpr int32_t TICKS_PER_DEFAULT_UNIT = 6;
// The block's default wait value; no service of the run coordination sets one yet, so a default wait
// has no time-out.
constexpr int32_t BLOCK_DEFAULT_WAIT = 0;
}  // namespace

WaitFProcess::WaitFProcess(Condition condition, int32_t pendingTrigger, int32_t doneTrigger,
                           int32_t timeoutError, bool unitFlag)
    : AppTInt("WaitF", TICK_MS, STACK_SIZE, 0),
      condition(condition),
      pendingTrigger(pendingTrigger),
      doneTrigger(doneTrigger),
      timeoutError(timeoutError),
      ticksPerUnit(unitFlag ? 1 : TICKS_PER_DEFAULT_UNIT)
{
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
        units = BLOCK_DEFAULT_WAIT / 10 * ticksPerUnit;
    return units > 0 ? units * ticksPerUnit : NO_TIMEOUT;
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

bool WaitFProcess::isArmed()
{
    MutexLock<Mutex> lock(mutex);
    return armed;
}

void WaitFProcess::tick()
{
    bool pending = false;
    bool timedOut = false;
    Ending ending;
    {
        MutexLock<Mutex> lock(mutex);
        if (!armed)
            return;
        ++elapsed;
        pending = elapsed == PENDING_TICK && pendingTrigger != 0;
        timedOut = elapsed >= timeout;
        if (timedOut || (condition != nullptr && (condition() & 0xFF) != 0))
            ending = endLocked();
    }
    if (pending)
        EventController::sendTrigger(pendingTrigger);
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
