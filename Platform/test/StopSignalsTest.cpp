#include "StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

// Each stop signal reaches the handler on the signal thread, in ordinary thread context, wherever it
// was sent; the handler here ends the process with the signal's number as its code.
TEST(StopSignalsDeathTest, EachStopSignalReachesTheHandlerOnItsOwnThread)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        EXPECT_EXIT(
            {
                const pthread_t installer = pthread_self();
                StopSignals::Install(
                    [installer](int received)
                    {
                        std::fprintf(stderr, "on %s thread", pthread_equal(installer, pthread_self()) ? "the same" : "its own");
                        std::fflush(stderr);
                        _exit(received);
                    });
                kill(getpid(), signal);
                pause();
            },
            testing::ExitedWithCode(signal), "on its own thread");
    }
}

// Writing to a pipe without reader fails with an error instead of ending the program.
TEST(StopSignalsDeathTest, ABrokenPipeDoesNotEndTheProgram)
{
    EXPECT_EXIT(
        {
            StopSignals::Install([](int) {});
            int ends[2];
            if (pipe(ends) != 0)
                _exit(1);
            close(ends[0]);
            const bool failed = write(ends[1], "x", 1) == -1;
            _exit(failed ? 4 : 5);
        },
        testing::ExitedWithCode(4), "");
}
