#pragma once

#include <cstdint>
#include <functional>

// One program-wide wake-up for waits on a change of process state: a process's owner state became
// running, a process left the process table, or code set a flag that another thread waits for (and
// calls Notify after setting it). A waiter tests its own condition whenever anything changed, so that
// it learns of the change at once instead of polling for it.
class StateWait
{
public:
    // Wakes every waiter to test its condition again; any thread may call it, holding no lock of the OS
    // model.
    static void Notify();
    // Waits until condition answers true or timeoutMs passed (OSUtil::WAIT_INFINITE: without limit);
    // answers the condition's last answer. For a process of the OS model it is a safe point: it halts
    // while the caller is stopped and ends the caller when it is killed.
    static bool WaitUntil(const std::function<bool()>& condition, uint32_t timeoutMs);
};
