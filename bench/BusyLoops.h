#pragma once

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

// Busy loops, each a child process that spins, as tools/stress.sh runs them: BUSY=<n> of them, else one
// on every core but two. With none asked for (count 0), the object starts nothing.
class BusyLoops
{
public:
    explicit BusyLoops(bool wanted)
    {
        if (!wanted)
            return;
        const char* busy = std::getenv("BUSY");
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        const long count = busy != nullptr ? std::atol(busy) : std::max(0L, cores - 2);
        for (long loop = 0; loop < count; ++loop)
        {
            const pid_t child = fork();
            if (child == 0)
            {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (child > 0)
                children.push_back(child);
        }
    }
    ~BusyLoops()
    {
        for (pid_t child : children)
            kill(child, SIGKILL);
        for (pid_t child : children)
            waitpid(child, nullptr, 0);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

    // The argument name and values of a benchmark measured quiet (0) and beside the loops (1).
    static void Arguments(benchmark::internal::Benchmark* benchmark) { benchmark->ArgName("busy")->Arg(0)->Arg(1); }

private:
    std::vector<pid_t> children;
};
