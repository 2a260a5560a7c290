#pragma once

#include <cstdint>

// How many of the processors this program may run on no runnable thread wants just now: those
// processors less the host's threads that run or wait for a processor, read from the kernel at most once
// in SAMPLE_MS (the value read last in between). A thread that would spin for a moment instead of sleeping asks it first, so that
// it never takes a processor that another thread waits for. Any thread may call it.
class IdleProcessors
{
public:
    static constexpr uint32_t SAMPLE_MS = 10;

    // The processors idle at the last sample, not counting ownSpinners of the runnable threads then (the
    // caller's own spinning threads, which give their processors away at once); 0 when the host cannot
    // tell.
    static int Count(int ownSpinners);

    // The idle processors of a load line of the kernel ("0.50 0.40 0.30 3/601 1234": 3 runnable) with
    // processors online, not counting ownSpinners of the runnable ones; 0 for a line it cannot read.
    static int FromLoadLine(const char* line, int processors, int ownSpinners);
};
