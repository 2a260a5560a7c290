#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

// The diagnosis of the running program over its stops and starts, seen in its files: each dynamic core's
// counter file "Diag/Cnt" is read at the start and written anew with what it held and what the core
// counted since.
namespace
{
constexpr unsigned COUNTER_ADDRESS = 214;
constexpr unsigned HUGE_FILES_ADDRESS = 223;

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

// The most the program may hold at its peak while it reads files of 20 MB: far less than their lines
// would take (above 600 MB), also with a sanitizer's shadow memory (a start takes about 260 MB then).
constexpr size_t PEAK_LIMIT_MB = 400;

size_t PeakResidentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoul(line.substr(6)) / 1024;
    return 0;
}

// A counter file and a buffer file of 20 MB of line ends, and lines too long to be any entry, are read
// up to what the counter set and the buffer hold: the start stays small, each file is named once, and
// the counter line among them still gives its counter's bases.
TEST(PelkoHostDiagnosisTest, HugeOrGarbageDiagnosisFilesAreReadUpToWhatTheirReaderHolds)
{
    TestFolder root("PelkoHostDiagnosisHuge");
    const std::string counters = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/Diag/Cnt";
    const std::string buffer = root.Path() + "/FLASH/StaticCore/Diag/Buf/FREVS";
    std::filesystem::create_directories(std::filesystem::path(counters).parent_path());
    std::filesystem::create_directories(std::filesystem::path(buffer).parent_path());
    const std::string endless(20 << 20, '\n');
    TestFolder::Write(counters, endless + std::string(300, 'x') + "\nTONT,500,7\n");
    TestFolder::Write(buffer, endless + std::string(1 << 20, 'y') + "\n");
    RunningHost host(root, HUGE_FILES_ADDRESS);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    const std::vector<std::string> lines = {
        "DiagFile: Diag/Cnt is not read, it holds 20971522 lines, more than the 1024 it can keep, and 1 lines over "
        "255 characters; the last 1024 lines that fit are read",
        "DiagProcess: Diag/Cnt is not read, its line 1 is no counter line; the counters of its other lines are read",
        "DiagFile: Diag/Buf/FREVS is not read, it holds 20971521 lines, more than the 10 it can keep, and 1 lines "
        "over 255 characters; the last 10 lines that fit are read",
    };
    for (const std::string& line : lines)
        EXPECT_TRUE(program.WaitForErrorText(line + "\n")) << line << "\n" << program.ErrorOutput();
    EXPECT_TRUE(WaitUntil([&] {
        const CounterLine line = OperatingTime(TestFolder::Read(counters));
        return line.read && line.total >= 500;
    })) << TestFolder::Read(counters).substr(0, 200);
    EXPECT_GT(PEAK_LIMIT_MB, PeakResidentMegabytes(program.Pid()));
    const std::string& errors = program.ErrorOutput();
    for (const std::string& line : lines)
        EXPECT_EQ(errors.find(line), errors.rfind(line)) << line;
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
}
