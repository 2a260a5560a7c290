/*
 * Wraps one semaphore of the OS layer that lives as long as the object; Lock waits on it, Unlock
 * releases it.
 */
#include "CASemaphore.h"

#include "OSUtilSemaphore.h"

CASemaphore::CASemaphore(int initialCount) : semaphore(OSUtil::CreateSemaphore(initialCount))
{
}

CASemaphore::~CASemaphore()
{
    OSUtil::DeleteSemaphore(semaphore);
}

void CASemaphore::Lock()
{
    OSUtil::WaitSemaphore(semaphore);
}

void CASemaphore::Unlock()
{
    OSUtil::ReleaseSemaphore(semaphore);
}
