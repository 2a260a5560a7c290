#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

// The diagnosis of the running program over its stops and starts, seen in its files: each dynamic core's
// counter file "Diag/Cnt" is read at the start and written anew with what it held and what the core
// counted since.
namespace
{
constexpr unsigned COUNTER_ADDRESS = 214;

struct CounterLine
{
    bool read = false;
    int total = -1;
    int value = -1;
};

// The operating-time counter's line of a counter file, among the lines of the other counters (the robot
// axes' distances and moves): "TONT,<total base>,<value base>".
CounterLine OperatingTime(const std::string& text)
{
    CounterLine line;
    const std::string lines = "\n" + text;
    const size_t at = lines.find("\nTONT,");
    line.read = at != std::string::npos &&
                std::sscanf(lines.c_str() + at + 1, "TONT,%d,%d\n", &line.total, &line.value) == 2;
    return line;
}
}  // namespace

TEST(PelkoHostDiagnosisTest, TheCounterFileIsReadAtTheStartAndWrittenAnewWithWhatItHeld)
{
    TestFolder root("PelkoHostDiagnosisCounters");
    const std::string file = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/Diag/Cnt";
    {
        RunningHost host(root, COUNTER_ADDRESS);
        ASSERT_TRUE(host.Ready());
        ASSERT_TRUE(WaitUntil([&] { return OperatingTime(TestFolder::Read(file)).read; }))
            << "no counter file after the start: " << TestFolder::Read(file);
    }
    // What earlier runs counted.
    TestFolder::Write(file, "TONT,500,7\n");
    RunningHost host(root, COUNTER_ADDRESS);
    ASSERT_TRUE(host.Ready());
    // The start takes the bases it reads, adds what the last run counted and writes the file again; the
    // start of the operating time presets its value to 0.
    EXPECT_TRUE(WaitUntil([&] {
        const CounterLine line = OperatingTime(TestFolder::Read(file));
        return line.read && line.total >= 500 && line.value == 0;
    })) << TestFolder::Read(file);
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}
