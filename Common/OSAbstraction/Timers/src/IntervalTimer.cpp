/*
 * Counts one timer down in ticks of its time base and routes a TimeOverSignal to its process at
 * each expiry. The owning client calls tick() for each tick it takes; kill, stop and resume only
 * set flags that the next tick() reads. A finished timer thus stays in the client's map until
 * tick() returns 1.
 */
#include "IntervalTimer.h"

#include <limits>
#include <sstream>

#include "RunnableObject.h"
#include "SigConsumer.h"
#include "TimeOverSignal.h"

// The interval is cut to whole ticks: 50 ms on a base of 20 ms gives 2 ticks. With repetition 0
// the timer never runs, and its first tick() asks for removal.
IntervalTimer::IntervalTimer(uint32_t time, uint32_t cookie, int32_t repetition, RunnableObject* process,
                             SigConsumer* consumer, int32_t pid, int32_t timeBase)
    : running(repetition != 0), killMe(repetition == 0), now(time / static_cast<uint32_t>(timeBase)),
      ticks(now), time(time), cookie(cookie), repetition(repetition), consumer(consumer),
      consumerHandle(consumer != nullptr ? consumer->getHandle() : 0), pid(pid), process(process),
      timeOverCount(0)
{
}

IntervalTimer::~IntervalTimer() = default;

int IntervalTimer::tick()
{
    if (killMe)
    {
        running = false;
        return 1;
    }
    if (!running)
        return 0;
    // Without this test a timer of 0 ticks would wrap round to the largest uint32_t instead of
    // expiring.
    if (now > 0)
        --now;
    if (now > 0)
        return 0;
    ++timeOverCount;
    now = ticks;
    auto* signal = new TimeOverSignal(cookie, this, time, timeOverCount);
    signal->setConsumer(SigConsumer::fromHandle(consumerHandle));
    // The handler may set, stop, resume and kill timers of this client, this one included.
    process->route(signal);
    // -1 repeats without end. With 3, the third expiry sets killMe and the tick after it returns
    // 1.
    if (repetition != -1)
    {
        --repetition;
        if (repetition <= 0)
        {
            running = false;
            killMe = true;
        }
    }
    return 0;
}

uint32_t IntervalTimer::sparableTicks() const
{
    // The tick that removes a killed timer must wake the client.
    if (killMe)
        return 0;
    if (!running)
        return std::numeric_limits<uint32_t>::max();
    // The tick that brings now to 0 expires the timer; a timer of no ticks expires on every tick.
    return now > 1 ? now - 1 : 0;
}

void IntervalTimer::kill()
{
    running = false;
    killMe = true;
}

void IntervalTimer::stop()
{
    running = false;
}

void IntervalTimer::resume()
{
    if (!killMe)
        running = true;
}

std::string IntervalTimer::toString() const
{
    std::ostringstream text;
    text << "IntervalTimer[" << reinterpret_cast<uintptr_t>(this) << "] time=" << time << ", cookie=" << cookie
         << std::hex << ", cosumer=0x" << reinterpret_cast<uintptr_t>(consumer) << ", process=0x"
         << reinterpret_cast<uintptr_t>(process) << ", PID=" << static_cast<uint32_t>(pid) << std::dec << " <"
         << (running ? "RUNNING" : "STOPPED") << (killMe ? " and KILL_ME" : "") << ", repetition=" << repetition
         << ", time-over-count=" << timeOverCount << ", now=" << now << ", ticks=" << ticks << ">";
    return text.str();
}
