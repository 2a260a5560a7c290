#include "ProcessRecord.h"

#include <chrono>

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
    queue.Wake();
    notifyResumed();
}

void ProcessRecord::pause(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(controlMutex);
    resumed.wait_for(lock, kill.get_token(), std::chrono::milliseconds(ms), [] { return false; });
}
