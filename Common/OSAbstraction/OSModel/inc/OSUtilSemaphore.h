#pragma once

class OSSemaphore;

// Counting semaphores of the OS model (the operations of OSUtil, OSUtil.h).
namespace OSUtil
{
OSSemaphore* CreateSemaphore(int initialCount);
void DeleteSemaphore(OSSemaphore*& semaphore);
// Takes one count, waiting without limit. A point where the caller may be ended.
void WaitSemaphore(OSSemaphore* semaphore);
void ReleaseSemaphore(OSSemaphore* semaphore);
int GetSemaphoreCount(const OSSemaphore* semaphore);
}  // namespace OSUtil
