#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>

// The raw data of the module cores from outside: each dynamic core runs the raw-data storage, manager
// and timer processes beside the result data process; a controller on port 9100 asks the manager of
// the first module core about its sources and lists them, and the debug shell dumps its run manager.
namespace
{
TEST(PelkoHostRawDataTest, EachDynamicCoreRunsTheRawDataProcesses)
{
    TestFolder root("PelkoHostRawDataProcesses");
    RunningHost host(root, 180);
    ASSERT_TRUE(host.Ready());
    std::map<std::string, int> counts = host.ProcessCounts();
    for (const char* name :
         {"RawDataStorageProcess", "RawDataManagerProcess", "RawDataTimerProcess", "ResultDataSignalProcess"})
        EXPECT_EQ(2, counts[name]) << name << host.Program().ErrorOutput();
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}

TEST(PelkoHostRawDataTest, TheManagerAnswersItsCommandsAndListsForTheTraceOutputSource)
{
    TestFolder root("PelkoHostRawDataCommands");
    RunningHost host(root, 181);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    controller.ExpectAnswers(listings.Input(), {
        {"RAWD:SIG:NAME? 9003", "RA 00000 RAWD:SIG:NAME 9003,\"Trace Output\""},
        {"RAWD:SIG:FREQ? 9003", "RA 00000 RAWD:SIG:FREQ 9003,\"0 Hz\""},
        {"RAWD:SIG:DATA? 9003", "RA 00000 RAWD:SIG:DATA 9003,\"no data yet\""},
        {"RAWD:SIG:UNIT? 1", "RE 00502 RAWD:SIG:UNIT 1"},
        {"RAWD:SCAN:INFO? 9003", "RE 00502 RAWD:SCAN:INFO 9003"},
        {"RAWD:~STAT? 0", "RE 00502 RAWD:~STAT 0"},
        {"RAWD:SIGMON 1", "RE 00105 RAWD:SIGMON 1"},
        {"RAWD:SCANMON:SOURCE 3", "RE 00105 RAWD:SCANMON:SOURCE 3"},
        {"RAWD:SIGSTOR:ADD 9003", "RA 00000 RAWD:SIGSTOR:ADD 9003"},
        {"RAWD:SIGSTOR:GET", "RA 00000 RAWD:SIGSTOR:GET 9003"},
        {"RAWD:SIG:~SOURCE 9003,0", "RE 99999 RAWD:SIG:~SOURCE 9003,0"},
        {"RAWD:SIGSTOR:GET", "RA 00000 RAWD:SIGSTOR:GET "},
        {"RAWD:AUX:ADD", "RA 00000 RAWD:AUX:ADD "},
        {"RAWD:AUX:GET", "RA 00000 RAWD:AUX:GET 9003"},
    });
    EXPECT_EQ("LIX0001 RAWD:NAME, T\nSig|9003|Trace Output;\n", listings.List("RAWD:NAME"));
    EXPECT_EQ("LIX0001 RAWD:AUX, T\n9003;\n", listings.List("RAWD:AUX"));
    // The list unit takes each listing's first line as its title; the core has no trace points.
    EXPECT_EQ("LIX0000 TPINFOS, T\n", listings.List("TPINFOS"));
    // A result unit of the raw data has no result process to read from yet.
    EXPECT_EQ(HostController::REFUSED, controller.Open(RunningHost::FIRST_CORE_TYPE, "RAWD"));

    // The dump runs in the manager's process; without runs it writes nothing, and a block without run
    // manager is reported.
    host.Program().Type("xcall RawDataManagerProcess RawDataRunManagerDump()");
    host.Program().Type("call RawDataRunManagerDump(77)");
    EXPECT_TRUE(host.Program().WaitForErrorText("Block not found")) << host.Program().ErrorOutput();
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}
}  // namespace
