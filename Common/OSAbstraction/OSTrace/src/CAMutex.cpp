/*
 * Lets one holder take the same lock repeatedly by pairing a semaphore of one token with a record
 * of who holds it. Lock waits on the semaphore only when the caller is not the recorded holder,
 * and Unlock gives the token back only when the count returns to 0. Two nested locks by one pid
 * take the count through 1, 2, 1, 0 and touch the semaphore once each way.
 */
#include "CAMutex.h"

#include "OSUtilProcessInfo.h"
#include "OSUtilSemaphore.h"
#include "Trace.h"
#include "TraceRegistry.h"

namespace
{
constexpr int32_t NO_OWNER = -1;

TraceScope lockScope("CAMutex_Lock");
TraceScope unlockScope("CAMutex_Unlock");

// The trace facility's scope for warnings, registered before main.
const TraceScope* warningsScope()
{
    static const TraceScope* scope = TraceRegistry::instance().findScope("Warnings");
    return scope;
}
} // namespace

CAMutex::CAMutex() : semaphore(OSUtil::CreateSemaphore(1)), owner(NO_OWNER), ownerThread(), count(0)
{
}

CAMutex::~CAMutex()
{
    OSUtil::DeleteSemaphore(semaphore);
}

bool CAMutex::heldBy(int32_t pid) const
{
    // pid -1 is also the mark of a free mutex, so a foreign thread is told apart by its thread.
    if (pid != NO_OWNER)
        return owner.load(std::memory_order_relaxed) == pid;
    return ownerThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void CAMutex::Lock()
{
    TraceFlowGuard flow(lockScope);
    int32_t pid = OSUtil::GetCurrentPid();
    if (pid == NO_OWNER && warningsScope() != nullptr)
        TRACE_STREAM(*warningsScope(), 1, "WARNING: " << "A unknown thread has accessed mutex");
    if (!heldBy(pid))
    {
        OSUtil::WaitSemaphore(semaphore);
        owner.store(pid, std::memory_order_relaxed);
        // A registered process stores the default id, which no running thread has, so heldBy
        // answers false to every unregistered thread meanwhile.
        ownerThread.store(pid == NO_OWNER ? std::this_thread::get_id() : std::thread::id(),
                          std::memory_order_relaxed);
    }
    int locks = count.fetch_add(1, std::memory_order_relaxed) + 1;
    TRACE_STREAM(lockScope, 1, "Got Lock Cnt " << locks);
}

void CAMutex::Unlock()
{
    TraceFlowGuard flow(unlockScope);
    int locks = count.fetch_sub(1, std::memory_order_relaxed) - 1;
    TRACE_STREAM(unlockScope, 1, "Rel Lock Cnt " << locks);
    if (locks == 0)
    {
        // The holder record is cleared before the release, because the next holder may write its
        // own pid as soon as the semaphore is free.
        owner.store(NO_OWNER, std::memory_order_relaxed);
        ownerThread.store(std::thread::id(), std::memory_order_relaxed);
        OSUtil::ReleaseSemaphore(semaphore);
    }
}
