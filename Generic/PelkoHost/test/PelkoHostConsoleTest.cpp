#include "ChildProcess.h"
#include "HostCommandLine.h"
#include "InstanceLock.h"
#include "ResidentMemory.h"
#include "TelnetPeer.h"
#include "TestAddress.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <filesystem>
#include <sys/wait.h>

// The program on the console: START from "/AUTOSTART", its status lines, a typed line for the debug
// shell, an empty line answered as an unknown command. The end of an input that is no terminal leaves
// the program running; SIGTERM then does what STOP does and ends it with code 0.
TEST(PelkoHostConsoleTest, StartsShowsStatusAndPassesTypedLinesToTheShell)
{
    TestFolder root("PelkoHostConsole");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/NOCAP", "/AUTOSTART", "/SLAVE", "p5112k:ab123"});
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForOutputLine("Webserver Address: http://localhost:80/")) << host.Output();
    ASSERT_TRUE(host.WaitForOutputLine("Status: Initializing ...")) << host.Output();
    ASSERT_TRUE(host.WaitForOutputLine("Status: ")) << host.Output() << host.ErrorOutput();
    // The slave option is taken in upper case; a serial without the form of a serial number is refused.
    EXPECT_TRUE(host.WaitForErrorText("CoreManagementStartSlave: invalid slave id P5112K:AB123"))
        << host.ErrorOutput();
    EXPECT_TRUE(std::filesystem::is_directory(root.Path() + "/FLASH"));
    // The threads of the processes carry their names (cut to the host's 15 characters) in the host's
    // thread listings, once the cores have made them.
    const auto threads = [&] {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(host.Pid()) + "/task", error))
        {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            if (std::getline(comm, name))
                names.insert(name);
        }
        return names;
    };
    const std::set<std::string> processes{"Cosy", "VeltoNmtProcess", "ParameterHandle", "EventController"};
    EXPECT_TRUE(WaitUntil([&] {
        const std::set<std::string> names = threads();
        return std::includes(names.begin(), names.end(), processes.begin(), processes.end());
    })) << ::testing::PrintToString(threads());

    host.Type("  NoSuchShellCommand  ");
    EXPECT_TRUE(host.WaitForErrorText("ERROR: TraceShell - unknown command 'NoSuchShellCommand'"))
        << host.ErrorOutput();
    host.Type("   ");
    EXPECT_TRUE(host.WaitForErrorText("ERROR: TraceShell - unknown command ''")) << host.ErrorOutput();

    host.CloseInput();
    EXPECT_EQ(-1, host.WaitForEnd(300));
    host.Signal(SIGTERM);
    const int status = host.WaitForEnd();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
}

// Lines of the input beyond its bound are refused as they come, with a problem line each, and the shell
// answers the line behind each of them; a line the shell takes whole but refuses by its own bounds is
// answered by the shell. The program's memory does not grow with the lines.
TEST(PelkoHostConsoleTest, LongInputLinesLeaveTheMemoryBounded)
{
    constexpr size_t LINE_BYTES = 16 * 1024 * 1024;
    constexpr int LINES = 3;
    TestFolder root("PelkoHostConsole");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/NOCAP", "/AUTOSTART"}, MemoryMeasureEnvironment());
    ASSERT_TRUE(host.WaitForOutputLine("Status: ")) << host.Output() << host.ErrorOutput();
    const size_t before = ResidentMegabytes(host.Pid());
    const std::string refused = "PelkoHost: command line refused: longer than 65536 characters\n";
    for (int line = 0; line < LINES; ++line)
    {
        // The lines are handled in order, so once the short one behind it is answered the long one has
        // been handled.
        const size_t from = host.ErrorOutput().size();
        host.Type("NoSuchLongCommand " + std::string(LINE_BYTES, 'a'));
        const std::string behind = "NoSuchCommandBehind" + std::to_string(line);
        host.Type(behind);
        EXPECT_TRUE(host.WaitForErrorTextAfter("ERROR: TraceShell - unknown command '" + behind + "'", from))
            << host.ErrorOutput().substr(0, 4096);
        EXPECT_NE(std::string::npos, host.ErrorOutput().find(refused, from)) << host.ErrorOutput().substr(from, 4096);
    }
    host.Type("NoSuchLongWord " + std::string(1000, 'a'));
    EXPECT_TRUE(host.WaitForErrorText("ERROR: TraceShell - command line refused: word 2 longer than 99 characters"))
        << host.ErrorOutput().substr(0, 4096);
    // What the handled lines took is given back; under the thread sanitizer its shadow goes with its next
    // flush, so the test waits for it. Lines kept in the history would keep it above the bound.
    EXPECT_TRUE(WaitUntil([&] { return ResidentMegabytes(host.Pid()) < before + GROWTH_LIMIT_MB; },
                          "the memory given back"))
        << ResidentMegabytes(host.Pid()) << " MB against " << before << " MB before";
    host.Signal(SIGTERM);
    EXPECT_NE(-1, host.WaitForEnd());
}

TEST(PelkoHostConsoleTest, HelpIsPrintedAndEndsWithCodeZero)
{
    TestFolder root("PelkoHostHelp");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/?"});
    const int status = host.WaitForEnd();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(HostCommandLine::HelpText(), host.Output());
}

// Without "/ROOTDIR" a second instance of the program ends at once, silently, with code 0; the first
// one, never started, ends with SIGTERM. The lock files lie in a runtime folder of this test's own, so
// that other tests starting the same program never hold the lock meanwhile.
TEST(PelkoHostConsoleTest, SecondInstanceOfSameProgramEndsSilently)
{
    TestFolder runtime("PelkoHostRuntime");
    const ChildProcess::Environment environment{{"XDG_RUNTIME_DIR", runtime.Path()}};
    ChildProcess first(PELKO_HOST_PROGRAM, {"/NOCAP"}, environment);
    ASSERT_TRUE(first.WaitForOutputLine("Webserver Address: http://localhost:80/")) << first.ErrorOutput();

    ChildProcess second(PELKO_HOST_PROGRAM, {"/NOCAP"}, environment);
    const int secondStatus = second.WaitForEnd();
    ASSERT_TRUE(WIFEXITED(secondStatus)) << secondStatus;
    EXPECT_EQ(0, WEXITSTATUS(secondStatus));
    EXPECT_EQ("", second.Output());
    EXPECT_EQ("", second.ErrorOutput());

    first.Signal(SIGTERM);
    const int firstStatus = first.WaitForEnd();
    ASSERT_TRUE(WIFEXITED(firstStatus)) << firstStatus << first.ErrorOutput();
    EXPECT_EQ(0, WEXITSTATUS(firstStatus));
}

TEST(PelkoHostConsoleTest, RootFolderThatCannotBeMadeIsReportedAndNothingStarts)
{
    TestFolder folder("PelkoHostBadRoot");
    TestFolder::Write(folder.Path() + "/file", "x");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", folder.Path() + "/file/root", "/NOCAP", "/AUTOSTART"});
    ASSERT_TRUE(host.WaitForOutputLine("Status: Root folder " + folder.Path() +
                                       "/file/root/ cannot be used: Not a directory"))
        << host.Output() << host.ErrorOutput();
    host.Signal(SIGTERM);
    const int status = host.WaitForEnd();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
}

// The whole program from outside: a fresh root folder, the static core up, the debug-shell lines "idn"
// and "parse" typed on the console answered, and the telnet debug server greeting on port 23 of the
// address given (one of its own for each test that starts the server, so that tests running side by
// side never share it). Port 23 needs root or CAP_NET_BIND_SERVICE; without it that part is skipped.
TEST(PelkoHostConsoleTest, StaticCoreAnswersTheShellAndTheTelnetServerGreets)
{
    TestFolder root("PelkoHostStaticCore");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/AUTOSTART", "/IPADDR", TestAddress(20)});
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForOutputLine("Status: ")) << host.Output() << host.ErrorOutput();

    host.Type("idn");
    EXPECT_TRUE(host.WaitForErrorText("CoreSystem IDN")) << host.ErrorOutput();
    host.Type("parse");
    EXPECT_TRUE(host.WaitForErrorText("parse - no Parser in block")) << host.ErrorOutput();

    TelnetPeer peer(TestAddress(20));
    const std::string greeting = peer.ReceiveGreeting();

    host.Signal(SIGTERM);
    host.WaitForEnd();
    if (!peer.Connected())
        GTEST_SKIP() << "port 23 is not served here (no root or CAP_NET_BIND_SERVICE, or taken)";
    EXPECT_EQ(TelnetPeer::GREETING, greeting);
}
