#pragma once

#include <cstdint>

// The fast semaphore of a process (counting, maximum 1000; the operations of OSUtil, OSUtil.h).
namespace OSUtil
{
// Fast count of a process without fast semaphore.
inline constexpr int NO_FAST_SEM = 0x10000000;

void SetFastSem(int count, int32_t pid);
void SignalFastSem(int32_t pid);
// Takes count counts of the caller's fast semaphore; with a running flag, a queued kill request
// clears the flag and ends the wait. Without a running flag, a point where the caller may be ended.
void WaitFastSem(int count, bool* running);
int GetFastSemValue(int32_t pid);
}  // namespace OSUtil
