#pragma once

// The five relative thread priorities of the host. Applying one to a thread is best effort: a level
// the host does not permit (raising needs privileges on Linux) is silently left unapplied.
enum class ThreadPriority
{
    Lowest = -2,
    BelowNormal = -1,
    Normal = 0,
    AboveNormal = 1,
    Highest = 2,
};

// The nice value that stands for the level (lower is more urgent).
int ThreadPriorityToNice(ThreadPriority priority);
// Applies the level to the host thread with the kernel thread id; answers whether the host took it.
bool ApplyThreadPriority(long kernelThreadId, ThreadPriority priority);
