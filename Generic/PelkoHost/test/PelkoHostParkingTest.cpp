#include "HostListings.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// Peak parking on a hosted valve module: a controller on the hosted core's input unit gives a parking
// path, registers the module's first valve as the deck's valve and steps the parking sequence, which the
// valve follows through its simulated drive.
namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";

// The text with the snips' park times (run times in milliseconds) written as "t".
std::string WithoutTimes(const std::string& text)
{
    return std::regex_replace(text, std::regex("(-?[0-9]+:[0-9]+:[0-9]+):[-0-9.e+]+"), "$1:t");
}

TEST(PelkoHostParkingTest, APathGivenByCommandsDrivesTheRegisteredValve)
{
    RunningSlaveHost started("PelkoHostParking", 213, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    HostController controller(host);
    Listings listings(controller, SLAVE_TYPE);
    ASSERT_TRUE(listings.Opened()) << program.ErrorOutput();
    const uint16_t commands = listings.Input();
    // The valve is up once it has reached its start-up position.
    ASSERT_EQ("RA 00000 ACT:VLV1:POS 1",
              AskUntil(controller, program, commands, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 1", 30000));

    // Without a path the motion commands are refused while parking is on, and answer 0 while it is off
    // only when a path is active.
    controller.ExpectAnswers(commands, {
                                           {"PARK?", "RA 00000 PARK 0"},
                                           {"SSNP", "RE 00680 SSNP"},
                                           {"PARK 1", "RA 00000 PARK 1"},
                                           {"SSNP", "RE 00680 SSNP"},
                                           {"ACT:PARK?", "RA 00000 ACT:PARK \"\""},
                                       });

    // Path 7: three positions of deck 0, accepted with the checksum it answers, enables parking and
    // hands out its first position; the valve registered for deck 0 switches to it.
    controller.ExpectAnswers(commands, {
                                           {"VLV1:TOSY 3,0", "RA 00000 VLV1:TOSY 3,0"},
                                           {"PATH:NEW 7", "RA 00000 PATH:NEW 7"},
                                           {"PARK?", "RA 00000 PARK 0"},
                                           {"PATH:ADD 3,1,0", "RA 00000 PATH:ADD 3,1,0"},
                                           {"PATH:ADD 4,1,0", "RA 00000 PATH:ADD 4,1,0"},
                                           {"PATH:ADD 5,1,0", "RA 00000 PATH:ADD 5,1,0"},
                                           {"PATH:~CRC?", "RA 00000 PATH:~CRC 1035468274"},
                                           {"PARK?", "RA 00000 PARK 1"},
                                       });
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 3",
              AskUntil(controller, program, commands, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 3", 10000));

    // The same path again, closed with "PATH:CRC": a wrong checksum is refused and leaves parking off.
    controller.ExpectAnswers(commands, {
                                           {"PATH:NEW 7", "RA 00000 PATH:NEW 7"},
                                           {"PATH:ADD 3,1,0", "RA 00000 PATH:ADD 3,1,0"},
                                           {"PATH:ADD 4,1,0", "RA 00000 PATH:ADD 4,1,0"},
                                           {"PATH:ADD 5,1,0", "RA 00000 PATH:ADD 5,1,0"},
                                           {"PATH:CRC 5", "RE 00683 PATH:CRC 5"},
                                           {"PARK?", "RA 00000 PARK 0"},
                                           {"PATH:CRC 1035468274", "RA 00000 PATH:CRC 1035468274"},
                                           {"PARK?", "RA 00000 PARK 1"},
                                       });

    // Plain parking: the first snip is parked and the valve goes on to the next position, then the last.
    EXPECT_EQ("RA 00000 NSNP", controller.Ask(commands, "NSNP"));
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 4",
              AskUntil(controller, program, commands, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 4", 10000));
    EXPECT_EQ("RA 00000 NSNP", controller.Ask(commands, "NSNP"));
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 5",
              AskUntil(controller, program, commands, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 5", 10000));
    // The repetition swaps the decks (a single deck: its parked copy) and goes back to the first snip.
    EXPECT_EQ("RA 00000 FRPT", controller.Ask(commands, "FRPT"));
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 3",
              AskUntil(controller, program, commands, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 3", 10000));

    // The path listing replays the path as commands; the deck listings show the parked and repeated snips.
    const std::string path = "PATH:ADD 3,1,0;PATH:ADD 4,1,0;PATH:ADD 5,1,0;PATH:CRC 1035468274\n;";
    // Its first line is the listing's title, which the stamp follows.
    EXPECT_EQ(
        "LIX0001 PATH:NEW 7\n, T\n" + path + "\n",
        std::regex_replace(listings.List("PARK:PATH"), std::regex("^(LIX0001 PATH:NEW 7\n), [0-9]+\n"), "$1, T\n"));
    const std::string header = " (number 0): <PathOrderNum:Parked=1:CountSinceRun:ParkRunTime>;";
    EXPECT_EQ("LIX0001 PARK:PATH, T\nPATH:NEW 7\n;" + path + " ;PARK:SNIP;ParkDeck" + header +
                  " ;PARK:REPT;RepeatDeck" + header + "3:2:2:t;4:1:3:t;\n",
              WithoutTimes(listings.List("PARK:*")));
    // One line per deck role: the swapped-in park deck is empty, the repeat deck holds the snips.
    EXPECT_EQ("RA 00000 ACT:PARK \"0:1:3; 3:0:0:t; 4:0:0:t; 5:0:0:t\",\"0:2:3; 3:2:2:t; 4:1:3:t; 5:0:0:t\"",
              WithoutTimes(controller.Ask(commands, "ACT:PARK?")));

    // A valve that leaves parking mode is told no more positions.
    EXPECT_EQ("RA 00000 VLV1:TOSY 0,0", controller.Ask(commands, "VLV1:TOSY 0,0"));
    EXPECT_EQ("RA 00000 NRPT", controller.Ask(commands, "NRPT"));
    EXPECT_EQ("RA 00000 PATH:DEL", controller.Ask(commands, "PATH:DEL"));
    EXPECT_EQ("RE 00680 NSNP", controller.Ask(commands, "NSNP"));
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 3", controller.Ask(commands, "ACT:VLV1:POS?"));

    // The default path: deck 0 with the valve positions 0 to 5, deck 1 with 6 to 11; parking stays on.
    EXPECT_EQ("RA 00000 PATH:~DFLT", controller.Ask(commands, "PATH:~DFLT"));
    EXPECT_EQ("RA 00000 PARK 1", controller.Ask(commands, "PARK?"));
    // A plain step parks the first snip of the park deck with the next park count; the repeat deck holds none.
    EXPECT_EQ("RA 00000 NSNP", controller.Ask(commands, "NSNP"));
    EXPECT_EQ("LIX0001 ParkDeck" + header.substr(0, header.size() - 1) + ", T\n0:1:4:t;\n",
              WithoutTimes(listings.List("PARK:SNIP")));
    EXPECT_EQ("LIX0000 RepeatDeck (number 1): <PathOrderNum:Parked=1:CountSinceRun:ParkRunTime>, T\n\n",
              listings.List("PARK:REPT"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    StopHub(started.hub);
}

TEST(PelkoHostParkingTest, AValveLeavingParkingTakesBackOnlyItsOwnRegistration)
{
    RunningSlaveHost started("PelkoHostParkingTwo", 213, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    for (const char* valve : {"ACT:VLV1:POS?", "ACT:VLV2:POS?"})
    {
        const std::string up =
            std::string("RA 00000 ") + std::string(valve).substr(0, std::string(valve).size() - 1) + " 1";
        ASSERT_EQ(up, AskUntil(controller, program, commands, valve, up, 30000));
    }

    // Valve 1 parks for every deck, valve 2 for deck 0: the every-deck registration takes the positions.
    controller.ExpectAnswers(commands, {
                                           {"VLV1:TOSY 3,-1", "RA 00000 VLV1:TOSY 3,-1"},
                                           {"VLV2:TOSY 3,0", "RA 00000 VLV2:TOSY 3,0"},
                                           {"PATH:NEW 7", "RA 00000 PATH:NEW 7"},
                                           {"PATH:ADD 3,1,0", "RA 00000 PATH:ADD 3,1,0"},
                                           {"PATH:ADD 4,1,0", "RA 00000 PATH:ADD 4,1,0"},
                                           {"PATH:ADD 5,1,0", "RA 00000 PATH:ADD 5,1,0"},
                                           {"PATH:~CRC?", "RA 00000 PATH:~CRC 1035468274"},
                                       });
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 3",
              AskUntil(controller, program, commands, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 3", 10000));
    // Valve 2 leaves parking; valve 1 keeps its registration and follows the next step.
    EXPECT_EQ("RA 00000 VLV2:TOSY 0,0", controller.Ask(commands, "VLV2:TOSY 0,0"));
    EXPECT_EQ("RA 00000 NSNP", controller.Ask(commands, "NSNP"));
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 4",
              AskUntil(controller, program, commands, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 4", 10000));
    EXPECT_EQ("RA 00000 ACT:VLV2:POS 1", controller.Ask(commands, "ACT:VLV2:POS?"));
    StopHub(started.hub);
}
}  // namespace
