#include "ParkadeBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The peak-parking process in a core: its commands as a controller gives them, its listings, buffers
// and run-timer registrations, and the positions it tells its registered valves.
namespace
{
struct Exchange
{
    const char* line;
    const char* answer;
};

void ExpectAnswers(ParkadeBlock& parking, const std::vector<Exchange>& exchanges)
{
    for (const Exchange& each : exchanges)
        EXPECT_EQ(each.answer, parking.Ask(each.line)) << each.line;
}

// Path 7: deck 0 with the valve positions 3 and 4, deck 1 with 5 (all sent to the valves).
const std::vector<Exchange> PATH_SEVEN = {
    {"PATH:NEW 7", "RA 00000 PATH:NEW 7"},
    {"PATH:ADD 3,1,0", "RA 00000 PATH:ADD 3,1,0"},
    {"PATH:ADD 4,1,0", "RA 00000 PATH:ADD 4,1,0"},
    {"PATH:ADD 5,1,1", "RA 00000 PATH:ADD 5,1,1"},
};

TEST(ParkadeTest, TheCommandsAnswerAsTheParkingStateStands)
{
    ParkadeBlock parking;
    ExpectAnswers(parking, {
                               // No path: the motion commands answer 680, whether parking is on or not.
                               {"PARK?", "RA 00000 PARK 0"},
                               {"SSNP", "RE 00680 SSNP"},
                               {"PARK 1", "RA 00000 PARK 1"},
                               {"PARK?", "RA 00000 PARK 1"},
                               {"SSNP", "RE 00680 SSNP"},
                               {"BRPT:NPC", "RE 00680 BRPT:NPC"},
                               {"NSNP:NPCC", "RE 00680 NSNP:NPCC"},
                               {"PARK 0", "RA 00000 PARK 0"},
                           });
    EXPECT_EQ(Texts{}, parking.valveA.Take());

    // A path given line by line and ended with the checksum it computes: parking is on.
    ExpectAnswers(parking, PATH_SEVEN);
    const std::string crc = parking.Ask("PATH:~CRC?");
    ASSERT_EQ(0u, crc.find("RA 00000 PATH:~CRC ")) << crc;
    EXPECT_EQ("RA 00000 PARK 1", parking.Ask("PARK?"));
    const std::string checksum = crc.substr(std::string("RA 00000 PATH:~CRC ").size());

    // The same path again with that checksum is accepted; a different checksum is refused with 683 and
    // leaves parking off.
    ExpectAnswers(parking, PATH_SEVEN);
    EXPECT_EQ("RA 00000 PARK 0", parking.Ask("PARK?"));
    EXPECT_EQ("RA 00000 PATH:CRC " + checksum, parking.Ask("PATH:CRC " + checksum));
    EXPECT_EQ("RA 00000 PARK 1", parking.Ask("PARK?"));
    ExpectAnswers(parking, PATH_SEVEN);
    EXPECT_EQ("RE 00683 PATH:CRC 1", parking.Ask("PATH:CRC 1"));
    EXPECT_EQ("RA 00000 PARK 0", parking.Ask("PARK?"));

    // With parking off the motion commands change nothing while a path is active.
    for (const char* command : {"DRPT", "NRPT", "SRPT", "DSNP", "NSNP", "SSNP", "BRPT", "FRPT", "BRPT:NPC", "NSNP:NPCC"})
        EXPECT_EQ(std::string("RA 00000 ") + command, parking.Ask(command));
    // The default path and deleting a path leave parking as it is.
    ExpectAnswers(parking, {
                               {"PATH:~DFLT", "RA 00000 PATH:~DFLT"},
                               {"PARK?", "RA 00000 PARK 0"},
                               {"PARK 1", "RA 00000 PARK 1"},
                               {"PATH:DEL", "RA 00000 PATH:DEL"},
                               {"PARK?", "RA 00000 PARK 1"},
                               {"SSNP", "RE 00680 SSNP"},
                           });
}

TEST(ParkadeTest, RegistersBuffersAndListingsInPhaseTwo)
{
    ParkadeBlock parking;
    EXPECT_EQ((Texts{"1 1 1 unacknowledged", "0 1 1"}), parking.runTimer.Take());
    EXPECT_EQ(Texts{"time, path"}, parking.diag->entries("PARK"));
    EXPECT_EQ(Texts{"num, val, deck, ignore, snipRepeat, bnd"}, parking.diag->entries("PAPA"));

    ExpectAnswers(parking, PATH_SEVEN);
    (void)parking.Ask("PATH:~CRC?");
    // The accepted path is logged; the applied position is entered.
    const Texts logged = parking.diag->entries("PARK");
    ASSERT_LT(1u, logged.size());
    EXPECT_EQ(0u, logged[1].find("id 7, crc ")) << logged[1];
    const Texts applied = parking.diag->entries("PAPA");
    ASSERT_EQ(2u, applied.size());
    EXPECT_EQ(0u, applied[1].find("1, 3, 0, 1, ")) << applied[1];

    // "PARK:*" joins the three listings with a blank line between them; another keyword lists nothing.
    const Texts path = parking.List("PARK:PATH");
    const Texts snips = parking.List("PARK:SNIP");
    const Texts repeats = parking.List("PARK:REPT");
    EXPECT_FALSE(path.empty());
    Texts all = {"PARK:PATH"};
    all.insert(all.end(), path.begin(), path.end());
    all.insert(all.end(), {" ", "PARK:SNIP"});
    all.insert(all.end(), snips.begin(), snips.end());
    all.insert(all.end(), {" ", "PARK:REPT"});
    all.insert(all.end(), repeats.begin(), repeats.end());
    EXPECT_EQ(all, parking.List("PARK:*"));
    EXPECT_EQ(Texts{}, parking.List("PARK:PATHS"));
    EXPECT_EQ(Texts{}, parking.List("park:path"));
}

// A valve registered for every deck takes the positions of every deck; without it, the one registered
// for the position's deck. A valve's deregistration takes back what that valve registered, and only that,
// whatever deck key it names.
TEST(ParkadeTest, PositionsGoToTheValveRegisteredForTheirDeck)
{
    ParkadeBlock parking;
    // Asked at registration with no path: the no-path position of deck 0, with no buffer entry.
    parking.Register(parking.valveA, 0, false, true);
    parking.Settle();
    EXPECT_EQ(Texts{"0:0/0"}, parking.valveA.Take());
    EXPECT_EQ(1u, parking.diag->entries("PAPA").size());

    parking.Register(parking.valveB, ParkadeSignal::EVERY_DECK);
    ExpectAnswers(parking, PATH_SEVEN);
    (void)parking.Ask("PATH:~CRC?");
    EXPECT_EQ(Texts{}, parking.valveA.Take());
    EXPECT_EQ(Texts{"0:3/2"}, parking.valveB.Take());

    // Valve B leaves parking with the key -1, as every valve does: valve A keeps its deck.
    parking.Register(parking.valveB, ParkadeSignal::EVERY_DECK, true);
    EXPECT_EQ("RA 00000 NSNP", parking.Ask("NSNP"));
    EXPECT_EQ(Texts{"0:4/2"}, parking.valveA.Take());
    EXPECT_EQ(Texts{}, parking.valveB.Take());

    // A valve registered for deck 1 only leaves deck 0 to valve A; its deregistration under another key
    // still takes back its own.
    parking.Register(parking.valveB, 1);
    parking.Register(parking.valveB, 0, true);
    EXPECT_EQ("RA 00000 DSNP", parking.Ask("DSNP"));
    EXPECT_EQ(Texts{"0:4/2"}, parking.valveA.Take());
    EXPECT_EQ(Texts{}, parking.valveB.Take());
    parking.Register(parking.valveA, ParkadeSignal::EVERY_DECK, true);
    EXPECT_EQ("RA 00000 NSNP", parking.Ask("NSNP"));
    parking.Settle();
    EXPECT_EQ(Texts{}, parking.valveA.Take());
    EXPECT_EQ(Texts{}, parking.valveB.Take());
}

// The end of a run loads the decks again and sends both decks' positions; an analysis start sends the
// first flagged position whatever parking is; the end of the core's processes drops the registrations.
TEST(ParkadeTest, RunEndAnalysisStartAndTheEndOfTheCore)
{
    ParkadeBlock parking;
    parking.Register(parking.valveA, 0);
    parking.Register(parking.valveB, 1);
    ExpectAnswers(parking, PATH_SEVEN);
    (void)parking.Ask("PATH:~CRC?");
    EXPECT_EQ("RA 00000 NSNP", parking.Ask("NSNP"));
    EXPECT_EQ((Texts{"0:3/2", "0:4/2"}), parking.valveA.Take());

    parking.Send(ParkadeBlock::RunStart());
    parking.Send(ParkadeBlock::RunStop());
    EXPECT_EQ(Texts{"0:3/2"}, parking.valveA.Take());
    EXPECT_EQ(Texts{"1:5/1"}, parking.valveB.Take());

    EXPECT_EQ("RA 00000 PARK 0", parking.Ask("PARK 0"));
    parking.Send(ParkadeBlock::AnalysisStart());
    EXPECT_EQ(Texts{"0:3/2"}, parking.valveA.Take());

    parking.core.runDeInit(6);
    parking.Send(ParkadeBlock::AnalysisStart());
    EXPECT_EQ(Texts{}, parking.valveA.Take());
    EXPECT_EQ(Texts{}, parking.valveB.Take());
}
}  // namespace
