#include "ProgramExit.h"

#include <gtest/gtest.h>

#include <cstdio>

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
