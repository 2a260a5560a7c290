#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

// The remote-client administration of each module core, from outside: its commands and lists answer
// through the command protocol, and with no client process the module stays ready.
namespace
{
const char* const KEYWORDS[] = {"RCA_REMOTE_SERVICES",        "RCA_POSSIBLE_SERVERS",
                                "RCA_POSSIBLE_SERVERS:",      "RCA_CONFIGURED_SERVERS",
                                "RCA_CONFIGURED_SERVERS:",    "RCA_MISSING_SERVERS",
                                "RCA_MISSING_SERVERS:",       "RCA_NOTREADY",
                                "RCA_CONFIGURED_SERVERS_IDX", "RCA_CONFIGURED_SERVERS_IDX:",
                                "RCA_MISSING_SERVERS_IDX",    "RCA_MISSING_SERVERS_IDX:"};

TEST(PelkoHostRemoteClientTest, EachModuleCoreAnswersTheSetupsAndListsItsClientsAndStaysReady)
{
    TestFolder root("PelkoHostRemoteClient");
    RunningHost host(root, 83);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    for (const char* type : {RunningHost::FIRST_CORE_TYPE, RunningHost::SECOND_CORE_TYPE})
    {
        SCOPED_TRACE(type);
        const uint16_t unit = controller.OpenOnceKnown(type, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        controller.ExpectAnswers(unit, {
            {"REMOTECLIENT:SETUP \"PressureLimit\", \"P5160K:DEAAB00001\", 3",
             "RE 00502 REMOTECLIENT:SETUP \"PressureLimit\",\"P5160K:DEAAB00001\",3"},
            {"REMOTECLIENT:SETUP \"PressureLimit\", \"AUTO\"", "RE 00502 REMOTECLIENT:SETUP \"PressureLimit\",\"AUTO\""},
            {"REMOTECLIENT:TEARDOWN", "RA 00000 REMOTECLIENT:TEARDOWN "},
            {"REMOTECLIENT:TEARDOWN \"PressureLimit\"", "RA 00000 REMOTECLIENT:TEARDOWN \"PressureLimit\""},
        });
        const std::string reasons = controller.Ask(unit, "ACT:~RDY?");
        EXPECT_EQ(std::string::npos, reasons.find("remote server missing")) << reasons;
        EXPECT_EQ(0u, reasons.find("RA 00000")) << reasons;
        // The words of the not-ready bits, the highest first: bit 125 is in the first.
        const std::string bits = controller.Ask(unit, "ACT:LRDY?");
        EXPECT_EQ(0u, bits.find("RA 00000 ACT:LRDY 0,")) << bits;
    }

    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    // The fraction collection of the first core is a client of seven services there, its module main of one.
    EXPECT_EQ("LIX0001 RCA_REMOTE_SERVICES, T\nActualFlow;CanSlaveValve;DqnValvePos;FC_Cluster;MaxFlowLimit;"
              "PeakDetection;PeakDetection_2;ValvePath;\n",
              listings.List("RCA_REMOTE_SERVICES"));
    // Every keyword has its producer: the answer is its heading and the empty line.
    for (const char* keyword : KEYWORDS)
        EXPECT_EQ(0u, listings.List(keyword).find("LIX")) << keyword;

    host.Program().Type("xcall RemoteClientAdminProcess RemoteClientAdmin_Dump()");
    EXPECT_TRUE(host.Program().WaitForErrorText("Process name found, triggered Function execution"))
        << host.Program().ErrorOutput();
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}
}  // namespace
