#include "ControllerShell.h"
#include "HostListings.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// The universal valve on the command line is hosted in a core of its own beside the module's cores, on
// the bus of the test's own hub; a controller on port 9100 opens that core's input unit, reads the
// valve's converter, switches the valve and parks with it.
namespace
{
constexpr char SLAVE_TYPE[] = "P5108K";

// A transfer between the hosted core and its slave as the router's route trace shows it: its time
// (milliseconds of the program's clock), its channel and its data bytes in hex.
struct Transfer
{
    int64_t ms = 0;
    std::string channel;
    std::string data;
};

std::vector<Transfer> TransfersIn(const std::string& text)
{
    static const std::regex line("(\\d+)\\.(\\d+)\\.\\d+ \\S+ (HTS|STH) +\\d+ +\\d+ +\\d+  ((?:[0-9A-F]{2} ?)*[0-9A-F]{2})");
    std::vector<Transfer> transfers;
    for (std::sregex_iterator each(text.begin(), text.end(), line), end; each != end; ++each)
        transfers.push_back({std::stoll((*each)[1]) * 1000 + std::stoll((*each)[2]), (*each)[3], (*each)[4]});
    return transfers;
}

TEST(PelkoHostUniversalValveTest, TheHostedValveComesUpSwitchesAndParks)
{
    RunningSlaveHost started("PelkoHostUniversalValve", 213, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();

    HostController controller(host);
    Listings listings(controller, SLAVE_TYPE);
    ASSERT_TRUE(listings.Opened()) << program.ErrorOutput();
    const uint16_t commands = listings.Input();
    // The converter's readings come from the simulated electronics: channel 2 and 3, nothing else.
    EXPECT_EQ("RA 00000 ~ADC 2,35390",
              AskUntil(controller, program, commands, "~ADC? 2", "RA 00000 ~ADC 2,35390", 10000));
    EXPECT_EQ("RA 00000 ~ADC 3,4000", controller.Ask(commands, "~ADC? 3"));

    // The built-in lists are there once the parser has built them.
    EXPECT_EQ("RA 00000 COSY:DUMP -1",
              AskUntil(controller, program, commands, "COSY:DUMP -1", "RA 00000 COSY:DUMP -1", 10000));
    for (const char* list : {"-2", "-4", "-400", "-401", "-402", "-405", "-406", "-407", "-410", "-411", "-412", "-413",
                             "-414", "-415", "-416", "-600", "-610", "-620"})
        EXPECT_EQ(std::string("RA 00000 COSY:DUMP ") + list,
                  controller.Ask(commands, std::string("COSY:DUMP ") + list));

    // The host's raw-data source is announced beside the core's own.
    EXPECT_NE(std::string::npos, listings.List("RAWD:NAME").find("Sig|9999|Dummy;"));

    // The valve comes up from its tag once the drive has answered, and switches through the simulator.
    EXPECT_EQ("RA 00000 ACT:POS 1", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 1", 30000));
    EXPECT_EQ("RA 00000 POS 2", controller.Ask(commands, "POS 2"));
    EXPECT_EQ("RA 00000 ACT:POS 2", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 2", 10000));

    // Without a path a motion command has nothing to follow.
    EXPECT_EQ("RE 00680 NSNP", controller.Ask(commands, "NSNP"));
    // In mode 3 the valve follows the parking path of the host's "Parkade".
    controller.ExpectAnswers(commands, {
                                           {"TOSY 3", "RA 00000 TOSY 3"},
                                           {"PATH:NEW 7", "RA 00000 PATH:NEW 7"},
                                           {"PATH:ADD 3,1,0", "RA 00000 PATH:ADD 3,1,0"},
                                           {"PATH:ADD 4,1,0", "RA 00000 PATH:ADD 4,1,0"},
                                           {"PATH:ADD 5,1,0", "RA 00000 PATH:ADD 5,1,0"},
                                           {"PATH:~CRC?", "RA 00000 PATH:~CRC 1035468274"},
                                       });
    EXPECT_EQ("RA 00000 ACT:POS 3", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 3", 10000));
    controller.ExpectAnswers(commands, {
                                           {"PATH:NEW 7", "RA 00000 PATH:NEW 7"},
                                           {"PATH:ADD 3,1,0", "RA 00000 PATH:ADD 3,1,0"},
                                           {"PATH:ADD 4,1,0", "RA 00000 PATH:ADD 4,1,0"},
                                           {"PATH:ADD 5,1,0", "RA 00000 PATH:ADD 5,1,0"},
                                           {"PATH:CRC 1035468274", "RA 00000 PATH:CRC 1035468274"},
                                           {"NSNP", "RA 00000 NSNP"},
                                       });
    EXPECT_EQ("RA 00000 ACT:POS 4", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 4", 10000));
    EXPECT_EQ("RA 00000 DSNP", controller.Ask(commands, "DSNP"));
    EXPECT_EQ("RA 00000 ACT:POS 5", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 5", 10000));
    // A path whose checksum differs is refused and hands out no position.
    controller.ExpectAnswers(commands, {
                                           {"PATH:NEW 7", "RA 00000 PATH:NEW 7"},
                                           {"PATH:ADD 2,1,0", "RA 00000 PATH:ADD 2,1,0"},
                                           {"PATH:CRC 1035468274", "RE 00683 PATH:CRC 1035468274"},
                                       });
    EXPECT_EQ("RA 00000 ACT:POS 5", controller.Ask(commands, "ACT:POS?"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("no simulated host P5108K")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
// The host's start-up ends once the valve has initialised: its init-done trigger clears the starting
// condition, and the start-up machine enters its done state, which raises the start-up trigger: the
// system's start-up machine is done too.
TEST(PelkoHostUniversalValveTest, TheStartUpEndsOnceTheValveHasInitialised)
{
    RunningSlaveHost started("PelkoHostUniversalValveStartUp", 213, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands);
    EXPECT_EQ("RA 00000 ACT:POS 1", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 1", 30000));

    program.Type("bshell 6");
    program.Type("ton");
    EXPECT_TRUE(WaitUntil([&] { return StateOf(program, "UniversalValveStartup") == "UniversalValveStartupDone"; }));
    EXPECT_FALSE(ConditionTrue(program, 291));
    EXPECT_TRUE(ConditionTrue(program, 290));
    // The start-up trigger has ended the system's start-up.
    EXPECT_EQ("StartUpDone", StateOf(program, "StartUp"));
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}

// The ready poll seen on the route between the hosted core and its slave: the router traces every
// transfer from the program's start on (its stored trace configuration). The slave answers the first
// poll "ready", and no poll follows it over more than two poll periods, while the core's other traffic
// with the slave goes on.
TEST(PelkoHostUniversalValveTest, TheReadyPollEndsAtTheSlavesFirstReadyAnswer)
{
    constexpr int64_t QUIET_MS = 2500;
    const std::string pipe = "PelkoHostUniversalValveReady-" + std::to_string(::getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostUniversalValveReady");
    std::filesystem::create_directories(root.Path() + "/FLASH/System");
    TestFolder::Write(root.Path() + "/FLASH/System/TraceScopes.txt", "VeltoRouterTrace 65537\n");
    RunningHost host(root, 211, RunningSlaveHost::Arguments(pipe, std::string(SLAVE_TYPE)));
    ASSERT_TRUE(host.Ready()) << host.Program().ErrorOutput();
    ChildProcess& program = host.Program();

    // Group 131, command 0: the poll carries no data, the answer one byte.
    const auto isPoll = [](const Transfer& each) { return each.channel == "HTS" && each.data == "83 00"; };
    const auto isAnswer = [](const Transfer& each) { return each.channel == "STH" && each.data.rfind("83 00", 0) == 0; };
    std::vector<Transfer> transfers;
    size_t read = 0;
    int64_t answeredAt = -1;
    ASSERT_TRUE(WaitUntil([&] {
        (void)program.WaitForErrorText("\x01", 20);
        // The whole lines that have come since the last look.
        const std::string& text = program.ErrorOutput();
        const size_t end = text.rfind('\n');
        if (end == std::string::npos || end < read)
            return false;
        for (const Transfer& each : TransfersIn(text.substr(read, end + 1 - read)))
        {
            transfers.push_back(each);
            if (answeredAt < 0 && isAnswer(each))
                answeredAt = each.ms;
        }
        read = end + 1;
        return answeredAt >= 0 && !transfers.empty() && transfers.back().ms >= answeredAt + QUIET_MS;
    })) << program.ErrorOutput();

    std::vector<Transfer> polls, answers;
    std::copy_if(transfers.begin(), transfers.end(), std::back_inserter(polls), isPoll);
    std::copy_if(transfers.begin(), transfers.end(), std::back_inserter(answers), isAnswer);
    ASSERT_EQ(1u, polls.size());
    EXPECT_LE(polls.front().ms, answeredAt);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ("83 00 01", answers.front().data);
    EXPECT_EQ(0, host.Stop());
    StopHub(hub);
}
}  // namespace
