#include "ProgramExit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <unistd.h>

TEST(ProgramExitDeathTest, EndsWithStatusAndFlushedStreams)
{
    // The host keeps the low 8 bits of the status.
    EXPECT_EXIT(
        {
            static char buffer[256];
            setvbuf(stderr, buffer, _IOFBF, sizeof(buffer));
            fprintf(stderr, "buffered before exit");
            ProgramExit::Exit(0xDEADBEEB);
        },
        testing::ExitedWithCode(0xEB), "buffered before exit");
}

// A reader blocked on standard input holds its lock for good, and a writer may hold the lock of
// standard output: the exit waits for neither beyond its bound.
TEST(ProgramExitDeathTest, EndsWhileOtherThreadsHoldTheStreamLocks)
{
    for (FILE* held : {stdin, stdout})
    {
        EXPECT_EXIT(
            {
                std::thread(
                    [held]
                    {
                        flockfile(held);
                        pause();
                    })
                    .detach();
                // The other thread holds the lock once it cannot be taken here.
                while (ftrylockfile(held) == 0)
                {
                    funlockfile(held);
                    std::this_thread::yield();
                }
                fprintf(stderr, "still flushed");
                ProgramExit::Exit(3);
            },
            testing::ExitedWithCode(3), "still flushed");
    }
}
