#include "HostListings.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <string>

// The solvent and valve module on the command line is hosted in a core of its own beside the module's
// cores, on the bus of the test's own hub; a controller on port 9100 opens that core's input unit and
// drives the module's commands, which its simulated hardware answers.
namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";

TEST(PelkoHostTorvilanTest, TheHostedModuleComesUpAndAnswersItsCommandsThroughItsSimulatedHardware)
{
    RunningSlaveHost started("PelkoHostTorvilanUp", 213, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();

    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    controller.ExpectAnswers(commands, {
                                           {"LGHT?", "RA 00000 LGHT 1"},
                                           {"LGHT 0", "RA 00000 LGHT 0"},
                                           {"LGHT?", "RA 00000 LGHT 0"},
                                           {"PPMP:~PRESENT?", "RA 00000 PPMP:~PRESENT 0"},
                                           {"PPMP:~PRESENT 1", "RA 00000 PPMP:~PRESENT 1"},
                                           {"PPMP:~PRESENT?", "RA 00000 PPMP:~PRESENT 1"},
                                       });
    // The simulated sensor reads 2.098 V: 79.9 bar in the default range, found at the first tick.
    EXPECT_EQ("RA 00000 ACT:PRES 79.9", AskUntil(controller, program, commands, "ACT:PRES?", "RA 00000 ACT:PRES 79.9", 10000));
    controller.ExpectAnswers(commands, {
                                           {"SENS:~RANG?", "RA 00000 SENS:~RANG 160"},
                                           {"SENS:~RANG 4001", "RE 00502 SENS:~RANG 4001"},
                                           {"SENS:~RANG 80", "RA 00000 SENS:~RANG 80"},
                                       });
    EXPECT_EQ("RA 00000 ACT:PRES 40.0", AskUntil(controller, program, commands, "ACT:PRES?", "RA 00000 ACT:PRES 40.0", 10000));

    // The built-in lists are there after the start (the parser builds them one line after another, the
    // last one last); no other.
    EXPECT_EQ("RA 00000 COSY:DUMP -1", AskUntil(controller, program, commands, "COSY:DUMP -1", "RA 00000 COSY:DUMP -1", 10000));
    for (const char* list : {"-1", "-2", "-4", "-400", "-401", "-402", "-403", "-404", "-405", "-410", "-411", "-412",
                             "-600", "-610", "-620"})
        EXPECT_EQ(std::string("RA 00000 COSY:DUMP ") + list, controller.Ask(commands, std::string("COSY:DUMP ") + list));
    EXPECT_EQ("RE 00901 COSY:DUMP -3", controller.Ask(commands, "COSY:DUMP -3"));

    Listings listings(controller, SLAVE_TYPE);
    ASSERT_TRUE(listings.Opened());
    const std::string usage = "<pos>,<duration>,<pos>    // with pos = -1 for toggle, 0 for ignore, > 0 for position;";
    EXPECT_EQ("LIX0001 VINJ, T\n// Valve(s) as Injector:;VLV1:VINJ " + usage + "VLV2:VINJ " + usage + "VLV1:VLOD " + usage +
                  "VLV2:VLOD " + usage + "PPMP:DIVO <milliLiter>;PPMP:LOVO <milliLiter>;// use 'main -4';\n",
              listings.List("VINJ"));

    // The valves come up from their tags once the hardware has announced itself, and switch through the
    // simulated drive.
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 1", AskUntil(controller, program, commands, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 1", 30000));
    EXPECT_EQ("RA 00000 VLV1:POS 2", controller.Ask(commands, "VLV1:POS 2"));
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 2", AskUntil(controller, program, commands, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 2", 10000));
    // The valve's switch counter lives on its tag ("SC": the default image's 100 and 50) and is written
    // there every ten switches: the start-up's first position, the one above and nine more.
    const std::string counter = "TAG:GET? \"Valve1\",\"SC\"";
    EXPECT_EQ("RA 00000 TAG:GET \"Valve1\",\"SC\",\"LO\",\"100,50,0\"", controller.Ask(commands, counter));
    for (const int position : {1, 2, 1, 2, 1, 2, 1, 2})
    {
        const std::string line = "VLV1:POS " + std::to_string(position);
        EXPECT_EQ("RA 00000 " + line, controller.Ask(commands, line));
        const std::string reached = "RA 00000 ACT:VLV1:POS " + std::to_string(position);
        EXPECT_EQ(reached, AskUntil(controller, program, commands, "ACT:VLV1:POS?", reached, 10000));
    }
    EXPECT_EQ("RA 00000 TAG:GET \"Valve1\",\"SC\",\"LO\",\"110,60,0\"",
              AskUntil(controller, program, commands, counter, "RA 00000 TAG:GET \"Valve1\",\"SC\",\"LO\",\"110,60,0\"", 10000));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();

    // The module's main firmware runs: an image of it streamed to the core's "LD" unit is refused, and the
    // bus device's boot link is the module's, not the hosted core's.
    static constexpr char LOAD_BUFFERS[] = "\x00\x00\x00\x0A\x04\x00";
    const uint16_t load = controller.Open(SLAVE_TYPE, "LD", LOAD_BUFFERS);
    ASSERT_NE(HostController::REFUSED, load);
    EXPECT_EQ("RE 00506 LOAD:BXFR", controller.Ask(commands, "LOAD:BXFR"));
    const std::string image = "#MAIN,TYPE=P5107K,START=0,LEN=8,REV=B.02.00,BLDN=0042,ERASE,WRITE#12345678#END#";
    controller.Send(TavokUnit(load, image));
    ASSERT_TRUE(controller.WaitFor(TavokGrant(load))) << program.ErrorOutput();
    EXPECT_EQ("RA 00000 LOAD:STAT 4,5", AskUntil(controller, program, commands, "LOAD:STAT?", "RA 00000 LOAD:STAT 4,5", 10000));

    // The purge-pump flag is kept in the module's non-volatile memory over a restart.
    EXPECT_EQ(0, host.Stop());
    RunningHost again(started.root, 213, RunningSlaveHost::Arguments(started.pipe, SLAVE_TYPE));
    ASSERT_TRUE(again.Ready());
    ASSERT_TRUE(again.Program().WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, RunningHost::SERIAL)))
        << again.Program().ErrorOutput();
    HostController next(again);
    const uint16_t restarted = next.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, restarted);
    EXPECT_EQ("RA 00000 PPMP:~PRESENT 1", next.Ask(restarted, "PPMP:~PRESENT?")) << again.Program().ErrorOutput();
    StopHub(started.hub);
}
}  // namespace
