#include "ChildProcess.h"
#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <sys/wait.h>

// The RF tags of the module, from outside: the static core runs one RF tag handler with its simulated
// reader and its proxy, and the debug shell offers the reader's transponder type.
TEST(PelkoHostRfTagTest, TheRfTagHandlerRunsWithItsDriversAndTheShellSetsTheSimulatedType)
{
    TestFolder root("PelkoHostRfTag");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/NOCAP", "/AUTOSTART"});
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForOutputLine("Status: ")) << host.Output() << host.ErrorOutput();

    std::map<std::string, int> counts = RunningHost::ProcessCounts(host);
    for (const char* name : {"RFTagHandler", "RFTagDriver", "RFTagDriverProxy"})
        EXPECT_EQ(1, counts[name]) << name;

    host.Type("flist");
    ASSERT_TRUE(host.WaitForErrorText("RfTagSimulType(<type: 0=HITAG, 1=HITAG2>)")) << host.ErrorOutput();
    host.Type("call RfTagSimulType(1)");
    EXPECT_TRUE(host.WaitForErrorText("Successfully executed 'RfTagSimulType(<type: 0=HITAG, 1=HITAG2>)'"))
        << host.ErrorOutput();
    host.Type("call RfTagSimulType(HITAG)");
    EXPECT_TRUE(host.WaitForErrorText("Parameter error when executing 'RfTagSimulType(<type: 0=HITAG, 1=HITAG2>)'"))
        << host.ErrorOutput();

    host.Signal(SIGTERM);
    const int status = host.WaitForEnd(10000);
    ASSERT_NE(-1, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.ErrorOutput();
}
