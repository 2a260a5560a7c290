#pragma once

#include <cstdint>

// The timers of one object process as the OS model sees them. The timer part installs the maker (the
// process's timer client) before main; without a maker a process has no timers. The process that owns
// them calls it; the maker may be called from any thread.
class ProcessTimers
{
public:
    using Maker = ProcessTimers* (*)(int32_t pid);

    virtual ~ProcessTimers() = default;
    // The process leaves the run: its timers stop counting for it.
    virtual void clockOut() = 0;

    static void SetMaker(Maker maker);
    // New timers for the process pid; none while no maker is installed.
    static ProcessTimers* Make(int32_t pid);
};
