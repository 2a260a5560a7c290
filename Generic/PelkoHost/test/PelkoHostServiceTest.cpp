#include "ChildProcess.h"
#include "ResidentMemory.h"
#include "TelnetPeer.h"
#include "TestAddress.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The program as a service manager or a script runs it: input closed or never written, stopped by a
// signal, killed at any moment. Each test that starts the telnet server gives it an address of its own.
namespace
{
// Long enough for a loaded machine; the program ends within milliseconds when it works.
constexpr int END_WAIT_MS = 10000;
const std::string READY_LINE = "Status: ";
const std::string LISTENING_LINE = "LAN connection: on";
const std::string TRACE_SETTING = "set Global stream";
const std::string STORED_ANSWER = "TraceServer: configuration stored.";
// The trace configuration that TRACE_SETTING and "store" write.
const std::string STORED_SCOPES = "Global 65537\n_prefix-flags_ 0\n_int-warning_ 1\n";

std::vector<std::string> Arguments(const TestFolder& root, const std::vector<std::string>& more)
{
    std::vector<std::string> arguments{"/ROOTDIR", root.Path(), "/AUTOSTART"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The exit code of a program that ended by itself; -1 (with the reason in the failure) when it did not.
int ExitCode(ChildProcess& host)
{
    const int status = host.WaitForEnd(END_WAIT_MS);
    EXPECT_NE(-1, status) << "the program did not end within " << END_WAIT_MS << " ms";
    EXPECT_TRUE(status != -1 && WIFEXITED(status)) << "wait status " << status << "\n" << host.ErrorOutput();
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the telnet server serves; false (the reason traced by the program) when port 23 cannot be
// bound here. The telnet server and the command protocol's LAN transport each show the LAN indicator
// once they listen, in either order: the telnet server serves once the line has come twice.
bool WaitUntilListening(ChildProcess& host)
{
    const auto shown = [&host] {
        const std::string text = "\n" + host.Output();
        size_t count = 0;
        for (size_t at = text.find("\n" + LISTENING_LINE + "\n"); at != std::string::npos;
             at = text.find("\n" + LISTENING_LINE + "\n", at + 1))
            ++count;
        return count;
    };
    const auto refused = [&host] { return host.ErrorOutput().find("TelnetServer: not listening") != std::string::npos; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    // Waiting for an end that does not come reads what the program writes meanwhile.
    while (shown() < 2 && !refused() && std::chrono::steady_clock::now() < deadline)
        host.WaitForEnd(20);
    return shown() >= 2 && !refused();
}

// Whether the version file is whole: its entry count, then a key and a value line per entry.
bool IsWholeVersionFile(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line.empty() || line.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const size_t expected = 2 * std::stoul(line);
    size_t count = 0;
    while (std::getline(lines, line))
        ++count;
    return count == expected && text.back() == '\n';
}
}  // namespace

// Started with its input closed the program runs on and serves telnet; each stop signal ends it as STOP
// does, with code 0.
TEST(PelkoHostServiceTest, WithItsInputClosedItServesUntilAStopSignalEndsItWithCodeZero)
{
    const struct
    {
        int signal;
        std::string address;
    } cases[] = {{SIGTERM, TestAddress(21)}, {SIGINT, TestAddress(22)}, {SIGHUP, TestAddress(23)}};
    for (const auto& c : cases)
    {
        TestFolder root("PelkoHostService");
        ChildProcess host(PELKO_HOST_PROGRAM, Arguments(root, {"/IPADDR", c.address}));
        host.CloseInput();
        ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
        if (WaitUntilListening(host))
        {
            TelnetPeer peer(c.address);
            EXPECT_EQ(TelnetPeer::GREETING, peer.ReceiveGreeting()) << c.signal;
        }
        EXPECT_EQ(-1, host.WaitForEnd(200)) << "ended with its input: " << host.ErrorOutput();
        host.Signal(c.signal);
        EXPECT_EQ(0, ExitCode(host)) << c.signal;
    }
}

// Without the right to bind port 23 one line says why and names the remedies, and the rest runs on.
TEST(PelkoHostServiceTest, WithoutTheRightToBindPort23OneLineSaysSoAndTheRestRunsOn)
{
    // Root binds low ports through the capability; a child without it in its bounding set cannot.
    const char* const WITHOUT_CAPABILITY = "/usr/bin/setpriv";
    std::vector<std::string> arguments{"--bounding-set=-net_bind_service", PELKO_HOST_PROGRAM};
    std::string program = WITHOUT_CAPABILITY;
    if (geteuid() != 0)
    {
        program = PELKO_HOST_PROGRAM;
        arguments.clear();
    }
    else if (access(WITHOUT_CAPABILITY, X_OK) != 0)
    {
        GTEST_SKIP() << "running as root without " << WITHOUT_CAPABILITY;
    }
    TestFolder root("PelkoHostService");
    for (const std::string& argument : Arguments(root, {"/IPADDR", TestAddress(25)}))
        arguments.push_back(argument);
    ChildProcess host(program, arguments);
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
    EXPECT_TRUE(host.WaitForErrorText(
        "TelnetServer: not listening on " + TestAddress(25) + ":23, socket error 13 (Permission denied); ports below 1024 "
        "need the capability cap_net_bind_service (setcap cap_net_bind_service=ep PelkoHost) or a lower sysctl "
        "net.ipv4.ip_unprivileged_port_start; the rest runs on"))
        << host.ErrorOutput();
    host.Type("idn");
    EXPECT_TRUE(host.WaitForErrorText("CoreSystem IDN")) << host.ErrorOutput();
    host.Signal(SIGTERM);
    EXPECT_EQ(0, ExitCode(host));
}

// A stop signal while a shell command runs without end still ends the program.
TEST(PelkoHostServiceTest, AStopSignalEndsTheProgramWhileAShellCommandRuns)
{
    TestFolder root("PelkoHostService");
    ChildProcess host(PELKO_HOST_PROGRAM, Arguments(root, {"/NOCAP"}));
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
    host.Type("sleep 4294967295");
    ASSERT_TRUE(host.WaitForErrorText("sleep 4294967295 msecs")) << host.ErrorOutput();
    host.Signal(SIGTERM);
    EXPECT_EQ(0, ExitCode(host));
}

// A setting stored just before the stop is there after the next start.
TEST(PelkoHostServiceTest, ASettingStoredBeforeTheStopIsReadBackAfterARestart)
{
    TestFolder root("PelkoHostService");
    {
        ChildProcess host(PELKO_HOST_PROGRAM, Arguments(root, {"/NOCAP"}));
        ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
        host.Type(TRACE_SETTING);
        host.Type("store");
        ASSERT_TRUE(host.WaitForErrorText(STORED_ANSWER)) << host.ErrorOutput();
        host.Signal(SIGTERM);
        EXPECT_EQ(0, ExitCode(host));
    }
    ChildProcess host(PELKO_HOST_PROGRAM, Arguments(root, {"/NOCAP"}));
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
    host.Type("list");
    EXPECT_TRUE(host.WaitForErrorText("Global                     0x00010001")) << host.ErrorOutput();
    host.Signal(SIGTERM);
    EXPECT_EQ(0, ExitCode(host));
}

// A panic ends the program at once with the panic's status, though the console reader still waits for
// a line.
TEST(PelkoHostServiceTest, APanicEndsTheProgramWithItsStatusWhileTheInputStaysOpen)
{
    TestFolder root("PelkoHostService");
    ChildProcess host(PELKO_HOST_PROGRAM, Arguments(root, {"/NOCAP"}));
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
    host.Type("call TestPanic(\"boom\")");
    EXPECT_EQ(0xEB, ExitCode(host));
    EXPECT_NE(std::string::npos, host.ErrorOutput().find("PANIC occured: report written to ")) << host.ErrorOutput();
}

// A client that sends and never reads is no longer read from once its echo backs up: the program's
// memory stays bounded, and once the client has gone the next one is served.
TEST(PelkoHostServiceTest, AClientThatSendsWithoutReadingLeavesTheMemoryBounded)
{
    constexpr size_t SENT_AT_MOST = 64 * 1024 * 1024;
    // A stall this long means the server has stopped reading.
    constexpr int STALL_MS = 2000;
    const std::string address = TestAddress(24);
    TestFolder root("PelkoHostService");
    ChildProcess host(PELKO_HOST_PROGRAM, Arguments(root, {"/IPADDR", address}), MemoryMeasureEnvironment());
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
    if (!WaitUntilListening(host))
        GTEST_SKIP() << "port 23 is not served here (no root or CAP_NET_BIND_SERVICE)";
    const size_t before = ResidentMegabytes(host.Pid());
    {
        TelnetPeer flooder(address);
        ASSERT_TRUE(flooder.Connected());
        const size_t sent = FloodWithoutReading(flooder.Descriptor(), std::string(64 * 1024, 'x'), SENT_AT_MOST, STALL_MS);
        EXPECT_LT(ResidentMegabytes(host.Pid()), before + GROWTH_LIMIT_MB) << sent << " bytes sent";
    }
    // The server learns of the flooder's end only once it has read what was still on the way; until then
    // a new client is refused as a second one. Once it has, the next client is greeted.
    EXPECT_TRUE(WaitUntil([&] { return TelnetPeer(address).ReceiveGreeting() == TelnetPeer::GREETING; },
                          "a greeting for the next client"));
    EXPECT_LT(ResidentMegabytes(host.Pid()), before + GROWTH_LIMIT_MB);
    host.Signal(SIGTERM);
    EXPECT_EQ(0, ExitCode(host));
}

// Killed at random moments while it writes its version file and stores its trace configuration, the
// program never leaves either file empty or partial: each is the old one or the new one, whole.
TEST(PelkoHostServiceTest, KillsAtRandomMomentsNeverLeaveTheSmallFilesPartial)
{
    constexpr int STARTS = 50;
    constexpr int KILL_WITHIN_MS = 300;
    TestFolder root("PelkoHostService");
    const std::string versionFile = root.Path() + "/FLASH/VersInfo.txt";
    const std::string scopesFile = root.Path() + "/FLASH/System/TraceScopes.txt";
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> delay(0, KILL_WITHIN_MS);
    for (int start = 0; start < STARTS; ++start)
    {
        const bool versionBefore = std::filesystem::exists(versionFile);
        const bool scopesBefore = std::filesystem::exists(scopesFile);
        {
            ChildProcess host(PELKO_HOST_PROGRAM, Arguments(root, {"/NOCAP"}));
            host.Type(TRACE_SETTING);
            for (int store = 0; store < 5; ++store)
                host.Type("store");
            std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
            host.Signal(SIGKILL);
            host.WaitForEnd(END_WAIT_MS);
        }
        if (versionBefore || std::filesystem::exists(versionFile))
        {
            EXPECT_TRUE(IsWholeVersionFile(TestFolder::Read(versionFile)))
                << start << ":\n" << TestFolder::Read(versionFile);
        }
        if (scopesBefore || std::filesystem::exists(scopesFile))
        {
            EXPECT_EQ(STORED_SCOPES, TestFolder::Read(scopesFile)) << start;
        }
    }
}

// Twenty starts and stops on one root folder: each ends with code 0, and the folder holds the same
// files after the last as after the first, no temporary file among them. The RAM drive is left out of
// the comparison: it holds the simulated tags, which the firmware makes as it activates them, at no
// fixed moment after the start.
TEST(PelkoHostServiceTest, TwentyStartsAndStopsOnOneRootFolderLeaveNothingBehind)
{
    constexpr int STARTS = 20;
    TestFolder root("PelkoHostService");
    std::set<std::string> firstFiles;
    for (int start = 0; start < STARTS; ++start)
    {
        ChildProcess host(PELKO_HOST_PROGRAM, Arguments(root, {"/NOCAP"}));
        // A program that ended before its ready line says how: the raw wait status (exit code 127: the
        // program could not be executed), -1 when it runs on or never started.
        ASSERT_TRUE(host.WaitForOutputLine(READY_LINE))
            << start << (host.Started() ? "" : ", not started") << ", wait status " << host.WaitForEnd(END_WAIT_MS)
            << "\n" << host.Output() << host.ErrorOutput();
        host.Type(TRACE_SETTING);
        host.Type("store");
        ASSERT_TRUE(host.WaitForErrorText(STORED_ANSWER)) << start << host.ErrorOutput();
        host.Signal(SIGTERM);
        ASSERT_EQ(0, ExitCode(host)) << start;

        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path()))
        {
            const std::string file = std::filesystem::relative(entry.path(), root.Path()).string();
            EXPECT_EQ(std::string::npos, file.find(".tmp")) << start << ": " << file;
            if (file != "RAM" && file.rfind("RAM/", 0) != 0)
                files.insert(file);
        }
        if (start == 0)
            firstFiles = files;
        EXPECT_EQ(firstFiles, files) << start;
    }
}
