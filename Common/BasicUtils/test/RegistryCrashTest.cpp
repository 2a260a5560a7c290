// A registry file is replaced through a temporary file and a rename, so that a writer killed at any
// moment leaves either the old or the new file whole.
#include <gtest/gtest.h>

#include "CARegEntry.h"
#include "CARegUpdateSignal.h"
#include "CARegistry.h"
#include "RegistryTestSupport.h"
#include "WaitUntil.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
CARegEntry crashEntry(CAVariant(""), "CrashTestGroup", "Payload");

// Writes the group's file as the registry process does.
void WriteState(const std::string& payload)
{
    CARegChangeMap changes;
    changes["CrashTestGroup"][&crashEntry] = CAVariant(payload);
    CARegUpdateSignal signal(changes, "");
    CARegistry::Instance().consume(&signal);
}
}  // namespace

TEST(RegistryCrashTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
    FileSystemTestRoot root(true);
    const std::string host = root.Host("FLASH/Registry/Reg_CrashTestGroup.REG");
    // Large enough that a write takes a while, and of different lengths, so that a torn file shows.
    const std::string payloads[] = {std::string(1 << 20, 'a'), std::string(700000, 'b') + "<&\">"};
    std::string files[2];
    for (int state = 0; state < 2; ++state)
    {
        WriteState(payloads[state]);
        files[state] = ReadHostFile(host);
        ASSERT_FALSE(files[state].empty());
    }

    // Kills at random moments once the writer has begun writing, until enough of them have hit a write
    // in progress (a temporary file that is neither of the whole files stays behind), within a bound of
    // rounds. Waiting for the first temporary file keeps a slow start of the child (a loaded machine, a
    // sanitizer) from eating the random delay.
    const std::string temporary = host + ".tmp";
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 5000);
    int interruptedWrites = 0;
    for (int round = 0; round < 200 && interruptedWrites < 5; ++round)
    {
        SCOPED_TRACE(round);
        ::unlink(temporary.c_str());
        const pid_t child = ::fork();
        ASSERT_NE(-1, child);
        if (child == 0)
        {
            for (int write = 0; write < 100000; ++write)
                WriteState(payloads[write % 2]);
            ::_exit(0);
        }
        (void)WaitUntil([&] { return std::filesystem::exists(temporary); });
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string content = ReadHostFile(host);
        ASSERT_TRUE(content == files[0] || content == files[1]) << "torn file of " << content.size() << " bytes";
        const std::string left = ReadHostFile(temporary);
        interruptedWrites += std::filesystem::exists(temporary) && left != files[0] && left != files[1] ? 1 : 0;
        CARegistry::Instance().LoadCoreFiles("");
        const CAVariant loaded = crashEntry.Get();
        EXPECT_TRUE(loaded == CAVariant(payloads[0]) || loaded == CAVariant(payloads[1]));
    }
    EXPECT_LT(0, interruptedWrites);
}
