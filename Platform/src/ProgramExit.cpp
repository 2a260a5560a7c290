/*
 * Ends the process without static destructors or atexit handlers, after flushing stdout and stderr
 * as far as their locks allow within one shared wait.
 */
#include "ProgramExit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
// Flushes the stream unless another thread keeps it locked longer than the wait.
void flushWithin(FILE* stream, std::chrono::steady_clock::time_point deadline)
{
    // Tried before the clock is looked at, so a free stream is flushed even when the deadline has
    // passed.
    while (ftrylockfile(stream) != 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fflush_unlocked(stream);
    funlockfile(stream);
}
}  // namespace

void ProgramExit::Exit(unsigned int status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FLUSH_WAIT_MS);
    flushWithin(stdout, deadline);
    flushWithin(stderr, deadline);
    std::_Exit(static_cast<int>(status));
}
