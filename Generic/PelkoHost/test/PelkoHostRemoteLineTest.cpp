#include "RunningHost.h"
#include "RunningHub.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <unistd.h>

// The remote start/stop lines from outside: a controller on port 9100 drives the module's pins, its
// parameters and its line waits through an input unit of the first module core.
namespace
{
constexpr unsigned ADDRESS = 94;

std::vector<std::string> OwnBus(const std::string& name)
{
    return {"/PIPE", name + "-" + std::to_string(getpid())};
}

// The first module core drives the lines through the FPGA registers, the second one keeps them in
// memory: a length the FPGA starts no pulse with is refused there only.
TEST(PelkoHostRemoteLineTest, TheLineCommandsAndParametersAreAnsweredAndABadPinOrLengthIsRefused)
{
    TestFolder root("PelkoHostRemoteLines");
    RunningHost host(root, ADDRESS, OwnBus("RemoteLines"));
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    for (const char* core : {RunningHost::FIRST_CORE_TYPE, RunningHost::SECOND_CORE_TYPE})
    {
        SCOPED_TRACE(core);
        const bool hardware = core == std::string(RunningHost::FIRST_CORE_TYPE);
        const uint16_t unit = controller.OpenOnceKnown(core, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        controller.ExpectAnswers(unit, {
                                           {"REMO:PULS 3,50", "RA 00000 REMO:PULS 3,50"},
                                           {"REMO:PULS 7,50", "RE 00502 REMO:PULS 7,50"},
                                           {"REMO:LINE 7,1", "RA 00000 REMO:LINE 7,1"},
                                           {"REMO:LINE 7,0", "RA 00000 REMO:LINE 7,0"},
                                           {"REMO:LINE 3,1", "RE 00502 REMO:LINE 3,1"},
                                           {"REMD?", "RA 00000 REMD 0.16"},
                                           {"REMD 0.25", "RA 00000 REMD 0.25"},
                                           {"REMD?", "RA 00000 REMD 0.25"},
                                           {"REMO:PEAKTRIGGER:CONFIG?", "RA 00000 REMO:PEAKTRIGGER:CONFIG 1"},
                                           {"REMO:PEAKTRIGGER:CONFIG 3", "RA 00000 REMO:PEAKTRIGGER:CONFIG 3"},
                                           {"REMO:PEAKTRIGGER:SENDSYNC 1", "RA 00000 REMO:PEAKTRIGGER:SENDSYNC 1"},
                                           {"ACT:WRSD?", "RA 00000 ACT:WRSD 0"},
                                           {"STOP:WRSD", "RA 00000 STOP:WRSD"},
                                       });
        EXPECT_EQ(hardware ? "RE 00502 REMO:PULS 2,0" : "RA 00000 REMO:PULS 2,0", controller.Ask(unit, "REMO:PULS 2,0"));
        EXPECT_EQ(0u, controller.Ask(unit, "QTN:~DELAY?").rfind("RA 00000 QTN:~DELAY ", 0));
        controller.ExpectAnswers(unit, {{"REMD 0.16", "RA 00000 REMD 0.16"}});
    }
}

// A wait for a pulse line ends when the line goes low: the start pulse that the module makes itself, in
// a block of each driver kind.
TEST(PelkoHostRemoteLineTest, AStartWaitEndsWithTheStartPulse)
{
    TestFolder root("PelkoHostRemoteWait");
    RunningHost host(root, ADDRESS + 1, OwnBus("RemoteWait"));
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    for (const char* core : {RunningHost::FIRST_CORE_TYPE, RunningHost::SECOND_CORE_TYPE})
    {
        SCOPED_TRACE(core);
        const uint16_t unit = controller.OpenOnceKnown(core, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        controller.ExpectAnswers(unit, {{"WRST 600", "RA 00000 WRST 600"}});
        const std::string remaining = controller.Ask(unit, "ACT:WRST?");
        EXPECT_TRUE(std::regex_match(remaining, std::regex("RA 00000 ACT:WRST (59[0-9]|600)"))) << remaining;
        controller.ExpectAnswers(unit, {{"REMO:PULS 3,100", "RA 00000 REMO:PULS 3,100"}});
        EXPECT_EQ("RA 00000 ACT:WRST 0",
                  AskUntil(controller, host.Program(), unit, "ACT:WRST?", "RA 00000 ACT:WRST 0"));
    }
}
// Two simulators on one hub: a start pulse of the one reaches the other as a bus report, which pulses
// its start line; the shutdown line held in the other's simulated core is reported again and again and
// holds the shutdown line of the one's simulated core.
TEST(PelkoHostRemoteLineTest, ThePulsesAndStaticLinesOfOneSimulatorReachTheOtherOverTheBus)
{
    const std::string pipe = "RemoteLinesHub-" + std::to_string(getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder roots[2] = {TestFolder("PelkoHostRemoteLinesHub0"), TestFolder("PelkoHostRemoteLinesHub1")};
    std::unique_ptr<RunningHost> hosts[2];
    std::unique_ptr<HostController> controllers[2];
    uint16_t first[2] = {};
    uint16_t second[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        hosts[i] = std::make_unique<RunningHost>(roots[i], ADDRESS + 2 + i, std::vector<std::string>{"/PIPE", pipe},
                                                 "DEAAB0094" + std::to_string(i));
        ASSERT_TRUE(hosts[i]->Ready());
        controllers[i] = std::make_unique<HostController>(*hosts[i]);
        first[i] = controllers[i]->OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
        second[i] = controllers[i]->OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, first[i]) << i;
        ASSERT_NE(HostController::REFUSED, second[i]) << i;
    }
    HostController& one = *controllers[0];
    HostController& other = *controllers[1];

    one.ExpectAnswers(first[0], {{"WRST 600", "RA 00000 WRST 600"}});
    other.ExpectAnswers(first[1], {{"REMO:PULS 3,20", "RA 00000 REMO:PULS 3,20"}});
    EXPECT_EQ("RA 00000 ACT:WRST 0",
              AskUntil(one, hosts[0]->Program(), first[0], "ACT:WRST?", "RA 00000 ACT:WRST 0"));

    one.ExpectAnswers(second[0], {{"WRSD 600", "RA 00000 WRSD 600"}});
    other.ExpectAnswers(second[1], {{"REMO:LINE 4,1", "RA 00000 REMO:LINE 4,1"}});
    EXPECT_EQ("RA 00000 ACT:WRSD 0",
              AskUntil(one, hosts[0]->Program(), second[0], "ACT:WRSD?", "RA 00000 ACT:WRSD 0"));
    other.ExpectAnswers(second[1], {{"REMO:LINE 4,0", "RA 00000 REMO:LINE 4,0"}});
    for (auto& host : hosts)
        host.reset();
    StopHub(hub);
}
}  // namespace
