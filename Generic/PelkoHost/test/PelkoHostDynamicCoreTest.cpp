#include "ChildProcess.h"
#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <sys/wait.h>

// The module's dynamic cores, from outside: after START each of them runs its bus node, its
// command-protocol node, its parser, its input command unit, its misc base and its event controller; a stop signal ends them all, also
// while the cores are still being built.
namespace
{
constexpr int END_WAIT_MS = 10000;

int ExitStatus(ChildProcess& host)
{
    const int status = host.WaitForEnd(END_WAIT_MS);
    EXPECT_NE(-1, status) << "the program did not end within " << END_WAIT_MS << " ms";
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(PelkoHostDynamicCoreTest, EachDynamicCoreRunsItsNodesParserAndInputUnitUntilTheStop)
{
    TestFolder root("PelkoHostDynamicCore");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/NOCAP", "/AUTOSTART"});
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForOutputLine("Status: ")) << host.Output() << host.ErrorOutput();

    // Each dynamic core has its own command-protocol stack; the static core has none.
    std::map<std::string, int> counts = RunningHost::ProcessCounts(host);
    // The default model has two dynamic cores, the fraction collector's and the sampler's.
    EXPECT_EQ(2, counts["P5162K_LocalManager"] + counts["P5163K_LocalManager"]) << host.ErrorOutput();
    for (const char* name : {"VeltoNmtProcess", "Parser", "InCuProcess", "DynamicMiscBase", "EventController", "MoCuProcess",
                             "TraceCuProcess", "FiCuProcess", "ParameterHandler", "Broadcast", "RunTimer",
                             "MoccaProcess", "MoccaMessageHandler", "AnaChannelRouter",
                             "RepetitiveNotificationAdminProcess", "TavokDispatcher", "TavokHandler", "QTNProcess",
                             "Cosy", "ListCuProcess", "RawDataManagerProcess", "LEDHandler", "RemoteHandler"})
        EXPECT_EQ(2, counts[name]) << name;
    // Every core has its diagnosis process; the static core holds the module's tag handlers and fan handler.
    EXPECT_EQ(3, counts["DiagProcess"]);
    for (const char* name : {"TagHandler", "EETagHandler", "RFTagHandler", "FanHandler"})
        EXPECT_EQ(1, counts[name]) << name;

    host.Signal(SIGTERM);
    EXPECT_EQ(0, ExitStatus(host)) << host.ErrorOutput();
}

TEST(PelkoHostDynamicCoreTest, AStopSignalWhileTheCoresAreBuiltEndsTheProgram)
{
    TestFolder root("PelkoHostDynamicCoreEarlyStop");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/NOCAP", "/AUTOSTART"});
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForOutputLine("Status: Initializing ...")) << host.Output() << host.ErrorOutput();
    host.Signal(SIGTERM);
    EXPECT_EQ(0, ExitStatus(host)) << host.ErrorOutput();
}
