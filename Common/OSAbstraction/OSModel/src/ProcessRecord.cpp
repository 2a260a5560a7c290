#include "ProcessRecord.h"

#include "Clock.h"
#include "OSUtilProcessInfo.h"
#include "PeriodicBeat.h"
#include "RunnableObject.h"
#include "Semaphore.h"
#include "Thread.h"

ProcessRecord::ProcessRecord() = default;
ProcessRecord::~ProcessRecord() = default;

void ProcessRecord::notifyResumed()
{
    std::lock_guard<std::mutex> lock(controlMutex);
    resumed.notify_all();
}

void ProcessRecord::wakeInterrupt()
{
    if (kind != OSUtil::ProcessKind::INTERRUPT && kind != OSUtil::ProcessKind::PERIODIC_INTERRUPT)
        return;
    std::lock_guard<std::mutex> lock(controlMutex);
    if (beat != nullptr)
        beat->Wake();
    else
        interruptWake.Set();
}

void ProcessRecord::requestKill()
{
    kill.request_stop();
    notifyResumed();
    wakeInterrupt();
}

void ProcessRecord::pause(uint32_t ms)
{
    Clock::Sleep(ms, kill.get_token());
}
