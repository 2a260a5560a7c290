/*
 * Guards the latest fan status with a mutex and hands out copies, so readers need no lock.
 */
#include "YevFanStatus.h"

YevFanStatus::YevFanStatus() = default;

YevFanStatus::~YevFanStatus() = default;

void YevFanStatus::store(const Status& next)
{
    MutexLock<Mutex> guard(lock);
    status = next;
}

std::optional<YevFanStatus::Status> YevFanStatus::last() const
{
    MutexLock<Mutex> guard(lock);
    return status;
}
