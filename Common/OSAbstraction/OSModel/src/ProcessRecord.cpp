#include "ProcessRecord.h"

#include "Clock.h"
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

void ProcessRecord::requestKill()
{
    kill.request_stop();
    notifyResumed();
}

void ProcessRecord::pause(uint32_t ms)
{
    Clock::Sleep(ms, kill.get_token());
}
