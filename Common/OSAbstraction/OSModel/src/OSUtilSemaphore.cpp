// The counting semaphores of the OS model.

#include "OSUtilSemaphore.h"

#include "OSSemaphore.h"

OSSemaphore* OSUtil::CreateSemaphore(int initialCount)
{
    return new OSSemaphore(initialCount);
}

// Takes the pointer by reference so that the caller's own variable becomes null; a second call
// with that variable then deletes null, which does nothing.
void OSUtil::DeleteSemaphore(OSSemaphore*& semaphore)
{
    delete semaphore;
    semaphore = nullptr;
}

void OSUtil::WaitSemaphore(OSSemaphore* semaphore)
{
    semaphore->Wait();
}

void OSUtil::ReleaseSemaphore(OSSemaphore* semaphore)
{
    semaphore->Release();
}

int OSUtil::GetSemaphoreCount(const OSSemaphore* semaphore)
{
    return semaphore == nullptr ? 1 : semaphore->GetCount();
}
