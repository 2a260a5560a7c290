#include "ThreadPriority.h"

#include <sys/resource.h>

int ThreadPriorityToNice(ThreadPriority priority)
{
    return -static_cast<int>(priority);
}

bool ApplyThreadPriority(long kernelThreadId, ThreadPriority priority)
{
    // On Linux the nice value of a thread is set through its kernel thread id; raising it above the
    // process's own needs privileges, which the caller may not have.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(kernelThreadId), ThreadPriorityToNice(priority)) == 0;
}
