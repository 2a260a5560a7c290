#include "FractionCollectionCommandTable.h"
#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The FRACCOL command set of the fraction-collector core from outside: a controller on port 9100 sets,
// queries and lists through the core's IN and LI units; the shell of the core's block shows what its
// parser and parameter handler hold.
namespace
{
constexpr int FRACTION_COLLECTOR_BLOCK = 4;

// The console lines that shell lines print, ended by the answer of "idn".
std::string ShellText(ChildProcess& program, std::initializer_list<std::string> lines)
{
    const size_t from = program.ErrorOutput().size();
    for (const std::string& line : lines)
        program.Type(line);
    program.Type("idn");
    EXPECT_TRUE(WaitUntil([&] {
        (void)program.WaitForErrorText("\x01", 20);
        return program.ErrorOutput().find("CoreSystem IDN", from) != std::string::npos;
    })) << program.ErrorOutput();
    const std::string text = program.ErrorOutput().substr(from);
    return text.substr(0, text.find("CoreSystem IDN"));
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
}  // namespace

TEST(PelkoHostFracColCommandsTest, TheParserKnowsTheDirectCommandsAndTheHandlerTheParameters)
{
    TestFolder root("PelkoHostFracColKnown");
    RunningHost host(root, 231);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    ChildProcess& program = host.Program();

    // Every direct command stands in the core's command table under its owner.
    const std::string table = ShellText(
        program, {"bshell " + std::to_string(FRACTION_COLLECTOR_BLOCK), "ton", "call Parser_CommandTable(\"FRACCOL\")",
                  "call Parser_CommandTable(\"ACT:FRACCOL\")", "call Parser_CommandTable(\"AT:FRACCOL\")",
                  "call Parser_CommandTable(\"~FRACCOL\",\"~\")"});
    size_t direct = 0;
    for (const auto& list : FractionCollectionCommandTable::syntaxLists())
        for (const SyntaxTableEntry& row : list)
        {
            bool listed = false;
            for (const std::string& line : LinesOf(table))
                listed = listed || (line.rfind(std::string(row.syntax) + " ", 0) == 0 &&
                                    line.find(row.ownerProcessName, std::string(row.syntax).size()) != std::string::npos);
            EXPECT_TRUE(listed) << row.syntax;
            ++direct;
        }
    EXPECT_EQ(49u, direct);

    // The 13 time-table parameters and nothing else of the command set can be programmed in the time table.
    EXPECT_EQ("RA 00000 ~TT:ABLE", controller.Ask(unit, "~TT:ABLE"));
    ASSERT_TRUE(program.WaitForErrorText("TT-Able instructions:")) << program.ErrorOutput();
    const std::string output = program.ErrorOutput();
    const size_t from = output.rfind("TT-Able parameters:");
    std::vector<std::string> programmable;
    for (const std::string& line : LinesOf(output.substr(from, output.rfind("TT-Able instructions:") - from)))
        if (line.rfind("FRACCOL:", 0) == 0)
            programmable.push_back(line.substr(0, line.find(' ')));
    std::vector<std::string> expected = {"FRACCOL:TRIGGER:MODE"};
    for (const char* family : {"FRACCOL:PEAKDET#:PARAM", "FRACCOL:PEAKDET#:ON", "FRACCOL:QTN:PEAKTRIGGER#:ON"})
        for (char n = '1'; n <= '4'; ++n)
            expected.push_back(std::string(family).replace(std::string(family).find('#'), 1, 1, n));
    EXPECT_EQ(expected, programmable);

    // A system variable with its token and its default.
    EXPECT_EQ(0u, controller.Ask(unit, "~PARA:DUMP \"FRACCOL:SCHEME\"")
                      .rfind("RA 00000 ~PARA:DUMP \"CATEGORY=2, STORAGE=0, TOK=19303, SETPNT='FRACCOL:SCHEME 1', ", 0));
    ShellText(program, {"set DeviceFractionCollection stream"});
    controller.ExpectAnswers(
        unit, {
                  {"FRACCOL:TRIGGER:MODE?", "RA 00000 FRACCOL:TRIGGER:MODE 0,6.000,100.000,1,0"},
                  {"FRACCOL:CLUSTER:TOPOLOGY?", "RA 00000 FRACCOL:CLUSTER:TOPOLOGY 1"},
                  // Time-table entries of the trigger mode pass its verification only in the table's form.
                  {"AT:FRACCOL:TRIGGER:MODE 1.00,1,1.000,0.001,1,-1", "RA 00000 AT:FRACCOL:TRIGGER:MODE 1.00,1,1.000,0.001,1,-1"},
                  {"AT:FRACCOL:TRIGGER:MODE 1.00,1,5.000,1.000,1,0", "RE 00502 AT:FRACCOL:TRIGGER:MODE 1.00,1,5.000,1.000,1,0"},
                  {"AT:FRACCOL:TRIGGER:MODE 2.00,9,5.000,1.000,1,-1", "RE 00502 AT:FRACCOL:TRIGGER:MODE 2.00,9,5.000,1.000,1,-1"},
                  {"FRACCOL:TRIGGER:MODE 1,6.000,100.000,1,0", "RE 00502 FRACCOL:TRIGGER:MODE 1,6.000,100.000,1,0"},
                  {"FRACCOL:TRIGGER:MODE 0,6.000,100.000,1,2", "RA 00000 FRACCOL:TRIGGER:MODE 0,6.000,100.000,1,2"},
              });
    for (const char* trace : {"verifyFractionCollectionTRIGGER_MODE(): combination(TT) != -1",
                              "verifyFractionCollectionTRIGGER_MODE(): mode( MANUAL ) is not allowed to set!",
                              "verifyFractionCollectionTRIGGER_MODE(): mode( HOME ) must be OFF!"})
        EXPECT_TRUE(program.WaitForErrorText(trace)) << trace;
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}

TEST(PelkoHostFracColCommandsTest, SettingsAreCheckedQueriesAnswerAndTheListsAnswerOnTheListUnit)
{
    TestFolder root("PelkoHostFracColSettings");
    RunningHost host(root, 232);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened());
    controller.ExpectAnswers(
        listings.Input(),
        {
            {"FRACCOL:NEEDLEPOSITION:OFFSET:SURFACE 3.0", "RA 00000 FRACCOL:NEEDLEPOSITION:OFFSET:SURFACE 3.0"},
            {"FRACCOL:NEEDLEPOSITION:OFFSET:SURFACE 3.1", "RE 00502 FRACCOL:NEEDLEPOSITION:OFFSET:SURFACE 3.1"},
            {"FRACCOL:NEEDLEPOSITION:OFFSET:TOP 10.0", "RA 00000 FRACCOL:NEEDLEPOSITION:OFFSET:TOP 10.0"},
            {"FRACCOL:NEEDLEPOSITION:OFFSET:TOP 10.1", "RE 00502 FRACCOL:NEEDLEPOSITION:OFFSET:TOP 10.1"},
            {"FRACCOL:RINSE:PROGRAM 5,-1", "RA 00000 FRACCOL:RINSE:PROGRAM 5,-1"},
            {"FRACCOL:RINSE:PROGRAM 5,0", "RE 00502 FRACCOL:RINSE:PROGRAM 5,0"},
            {"FRACCOL:RINSE:PROGRAM 5,1001", "RE 00502 FRACCOL:RINSE:PROGRAM 5,1001"},
            {"FRACCOL:MAXFILL 2000000", "RA 00000 FRACCOL:MAXFILL 2000000.000"},
            {"FRACCOL:MAXFILL 2000000.001", "RE 00502 FRACCOL:MAXFILL 2000000.001"},
            {"ACT:FRACCOL:MAXFILL?", "RA 00000 ACT:FRACCOL:MAXFILL 2000000.000"},
            {"FRACCOL:FLOW 250", "RA 00000 FRACCOL:FLOW 250.000"},
            {"ACT:FRACCOL:FLOW?", "RA 00000 ACT:FRACCOL:FLOW 250.000"},
            {"FRACCOL:ENABLE:METHOD 0", "RA 00000 FRACCOL:ENABLE:METHOD 0"},
            {"ACT:FRACCOL:TRIGGER:MODE?", "RA 00000 ACT:FRACCOL:TRIGGER:MODE 0,6.000,100.000,1,0"},
            {"FRACCOL:RECOVERY:MODE 1", "RA 00000 FRACCOL:RECOVERY:MODE 1"},
            {"FRACCOL:RECOVERY:MODE?", "RA 00000 FRACCOL:RECOVERY:MODE 1"},
            {"FRACCOL:FIRSTPOSITION 1,2,3,4,5", "RA 00000 FRACCOL:FIRSTPOSITION 1,2,3,4,5"},
            {"FRACCOL:FIRSTPOSITION?", "RA 00000 FRACCOL:FIRSTPOSITION 1,2,3,4,5"},
            {"ACT:FRACCOL:POSITION?", "RA 00000 ACT:FRACCOL:POSITION 0,0,0,0,0"},
            // The default PARAM instruction has stored the down slope negated; the answer gives it back.
            {"ACT:FRACCOL:PEAKDET2:PARAM?", "RA 00000 ACT:FRACCOL:PEAKDET2:PARAM 1,5.000,5.00,5.00,3000.000,0,30.000"},
            // Positions that the bed does not have.
            {"FRACCOL:VOLUME? 1,1,1,1,1", "RE 03810 FRACCOL:VOLUME 1,1,1,1,1"},
            {"FRACCOL:VOLUME:SET 1,1,1,1,1,0.5", "RE 03810 FRACCOL:VOLUME:SET 1,1,1,1,1,0.500"},
            {"FRACCOL:VOLUME:ZERO 25,1", "RE 03810 FRACCOL:VOLUME:ZERO 25,1"},
            {"~FRACCOL:LOCKTRAY 1,1,1,1", "RA 00000 ~FRACCOL:LOCKTRAY 1,1,1,1"},
            // No fraction record is left unwritten: the analysis-end check passes whatever it is asked to do.
            {"~FRACCOL:ANAENDOK 0", "RA 00000 ~FRACCOL:ANAENDOK 0"},
            {"~FRACCOL:ANAENDOK 1", "RA 00000 ~FRACCOL:ANAENDOK 1"},
            {"~FRACCOL:ANAENDOK 2", "RA 00000 ~FRACCOL:ANAENDOK 2"},
            {"ACT:FRACCOL:CLUSTER:ACTIVE?", "RA 00000 ACT:FRACCOL:CLUSTER:ACTIVE 0"},
            // This core's hardware side, the module main, announces a rinse; a server that is no device id is
            // ignored.
            {"FRACCOL:RINSE 1", "RA 00000 FRACCOL:RINSE 1"},
            {"FRACCOL:PEAKDET1 \"det\",2", "RA 00000 FRACCOL:PEAKDET1 \"det\",2"},
            // Lists: a clear of an unknown list answers 0.
            {"FRACCOL:RESERVED:ADD 2,1,1,1,1,1,1,0,0", "RA 00000 FRACCOL:RESERVED:ADD 2,1,1,1,1,1,1,0,0"},
            {"FRACCOL:FORBIDDEN:ADD 3,1,1,1,2,0,0,0,0", "RA 00000 FRACCOL:FORBIDDEN:ADD 3,1,1,1,2,0,0,0,0"},
            {"FRACCOL:RESERVED:CLEAR 7", "RA 00000 FRACCOL:RESERVED:CLEAR 7"},
        });
    // Every position the robot's bed gave the collection, with its volume; the drawers' racks come once
    // their calibration is known.
    std::string volumes;
    EXPECT_TRUE(WaitUntil([&] {
        volumes = listings.List("FRACCOL_VOLUME");
        return volumes.find("{\"Tray\":3,\"Rack\":1,\"Unit\":1,\"Row\":3,\"Col\":6,") != std::string::npos;
    })) << volumes;
    EXPECT_EQ(0u, volumes.rfind("LI 0001 FRACCOL_VOLUME, T\n{\"Tray\":2,\"Rack\":1,\"Unit\":1,\"Row\":1,\"Col\":1,"
                                "\"Vol\":\"0.000\",\"MaxVolLoc\":\"55.000\",\"MaxVolMeth\":\"2000000.000\"};",
                                0))
        << volumes;
    EXPECT_EQ("LIX0001 FRACCOL_RESERVED, T\nFRACCOL:RESERVED:ADD 2,1,1,1,1,0,0,0,0;\n", listings.List("FRACCOL_RESERVED"));
    EXPECT_EQ("LIX0001 FRACCOL_FORBIDDEN:3, T\nFRACCOL:FORBIDDEN:ADD 3,1,1,1,2,0,0,0,0;\n",
              listings.List("FRACCOL_FORBIDDEN:3"));
    EXPECT_EQ("RA 00000 FRACCOL:RESERVED:CLEARALL", listings.Ask("FRACCOL:RESERVED:CLEARALL"));
    EXPECT_EQ("LIX0000 FRACCOL_RESERVED, T\n\n", listings.List("FRACCOL_RESERVED"));

    // A home value of the trigger mode is taken over as the mode in effect.
    EXPECT_EQ("RA 00000 FRACCOL:TRIGGER:MODE 0,6.000,100.000,1,2",
              listings.Ask("FRACCOL:TRIGGER:MODE 0,6.000,100.000,1,2"));
    EXPECT_EQ("RA 00000 ACT:FRACCOL:TRIGGER:MODE 0,6.000,100.000,1,2",
              AskUntil(controller, host.Program(), listings.Input(), "ACT:FRACCOL:TRIGGER:MODE?",
                       "RA 00000 ACT:FRACCOL:TRIGGER:MODE 0,6.000,100.000,1,2"));
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}

// During an analysis the system variables of the group keep their values; the lists saved at its start
// come back after a restart of the program on the same root folder.
TEST(PelkoHostFracColCommandsTest, AnAnalysisKeepsTheGroupsSettingsAndTheListsSavedAtItsStartSurviveARestart)
{
    TestFolder root("PelkoHostFracColAnalysis");
    const std::vector<std::string> bus = {"/PIPE", "FracColAnalysis-" + std::to_string(getpid())};
    std::string reserved;
    std::string forbidden;
    {
        RunningHost host(root, 233, bus);
        ASSERT_TRUE(host.Ready());
        ChildProcess& program = host.Program();
        for (const char* line : {"bshell 4", "ton", "set DeviceFractionCollection stream"})
            program.Type(line);
        HostController controller(host);
        uint16_t unit = HostController::REFUSED;
        uint16_t second = HostController::REFUSED;
        ASSERT_TRUE(ReadyForARun(controller, program, unit, second));
        controller.ExpectAnswers(unit, {
                                           {"FRACCOL:RESERVED:ADD 2,1,1,1,1,1,1,0,0", "RA 00000 FRACCOL:RESERVED:ADD 2,1,1,1,1,1,1,0,0"},
                                           {"FRACCOL:FORBIDDEN:ADD 3,1,1,1,2,0,0,0,0", "RA 00000 FRACCOL:FORBIDDEN:ADD 3,1,1,1,2,0,0,0,0"},
                                           {"STRT", "RA 00000 STRT"},
                                       });
        // Once the analysis has begun, setting the scheme again (to the value it has) is refused.
        ASSERT_EQ("RE 00851 FRACCOL:SCHEME 1",
                  AskUntil(controller, program, unit, "FRACCOL:SCHEME 1", "RE 00851 FRACCOL:SCHEME 1"));
        controller.ExpectAnswers(unit, {
                                           {"FRACCOL:COLLECTIONMODE 1", "RE 00851 FRACCOL:COLLECTIONMODE 1"},
                                           {"FRACCOL:COLLECTIONMODE?", "RA 00000 FRACCOL:COLLECTIONMODE 0"},
                                           {"FRACCOL:FORBIDDEN:ON 3", "RA 00000 FRACCOL:FORBIDDEN:ON 3"},
                                           {"FRACCOL:OUTOFPOSITIONS 1", "RA 00000 FRACCOL:OUTOFPOSITIONS 1"},
                                       });
        for (const uint16_t core : {unit, second})
            EXPECT_EQ("RA 00000 STPR", controller.Ask(core, "STPR"));
        Listings listings(controller);
        reserved = listings.List("FRACCOL_RESERVED");
        forbidden = ShellText(program, {"bshell 4", "call FracCol_ForbiddenPositions()"});
        EXPECT_NE(std::string::npos, reserved.find("FRACCOL:RESERVED:ADD 2,"));
        EXPECT_TRUE(WIFEXITED(host.Stop()));
    }
    RunningHost host(root, 233, bus);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened());
    EXPECT_EQ(reserved, listings.List("FRACCOL_RESERVED"));
    const std::string again = ShellText(host.Program(), {"bshell 4", "ton", "call FracCol_ForbiddenPositions()"});
    EXPECT_EQ(forbidden.substr(forbidden.find("ReservedPositions")), again.substr(again.find("ReservedPositions")));
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}

// Lists made and removed outside an analysis are kept over a stop signal (which ends the program without
// its DEINIT phases) and a start on the same root folder.
TEST(PelkoHostFracColCommandsTest, TheListsAreKeptOverAStopSignalAndAStartOnTheSameRoot)
{
    TestFolder root("PelkoHostFracColListsKept");
    {
        RunningHost host(root, 229);
        ASSERT_TRUE(host.Ready());
        HostController controller(host);
        Listings listings(controller);
        ASSERT_TRUE(listings.Opened());
        controller.ExpectAnswers(
            listings.Input(),
            {
                {"FRACCOL:FORBIDDEN:ADD 1,5,1,1,1,2,3,0,0", "RA 00000 FRACCOL:FORBIDDEN:ADD 1,5,1,1,1,2,3,0,0"},
                {"FRACCOL:RESERVED:ADD 2,1,1,1,1,1,1,0,0", "RA 00000 FRACCOL:RESERVED:ADD 2,1,1,1,1,1,1,0,0"},
                {"FRACCOL:RESERVED:ADD 5,1,1,1,2,0,0,0,0", "RA 00000 FRACCOL:RESERVED:ADD 5,1,1,1,2,0,0,0,0"},
                {"FRACCOL:RESERVED:CLEAR 5", "RA 00000 FRACCOL:RESERVED:CLEAR 5"},
            });
        const int status = host.Stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    RunningHost host(root, 229);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened());
    EXPECT_EQ("LIX0001 FRACCOL_FORBIDDEN, T\nFRACCOL:FORBIDDEN:ADD 1,5,1,1,1,2,3,0,0;\n",
              listings.List("FRACCOL_FORBIDDEN"));
    EXPECT_EQ("LIX0001 FRACCOL_RESERVED, T\nFRACCOL:RESERVED:ADD 2,1,1,1,1,0,0,0,0;\n", listings.List("FRACCOL_RESERVED"));
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}

// In a run with 2 s time slices, a host's manual begin stops the slices' repetition (the stop of the
// equidistant trigger mode at the administration), and the run's end leaves none running.
TEST(PelkoHostFracColCommandsTest, AManualBeginDuringTimeSlicesStopsTheirRepetition)
{
    TestFolder root("PelkoHostFracColSlices");
    const std::vector<std::string> bus = {"/PIPE", "FracColSlices-" + std::to_string(getpid())};
    RunningHost host(root, 213, bus);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    for (const char* line : {"bshell 4", "ton", "set DeviceFractionCollectionRepetitive stream"})
        program.Type(line);
    HostController controller(host);
    uint16_t unit = HostController::REFUSED;
    uint16_t second = HostController::REFUSED;
    ASSERT_TRUE(ReadyForARun(controller, program, unit, second));
    // The preparation moves the valve to the run's first position; only there may a slice open it.
    controller.ExpectAnswers(unit, {
                                       {"FRACCOL:PREP:FIRSTPOSITION", "RA 00000 FRACCOL:PREP:FIRSTPOSITION"},
                                       {"AT:FRACCOL:TRIGGER:MODE 0.00,1,2.000,100.000,1,-1",
                                        "RA 00000 AT:FRACCOL:TRIGGER:MODE 0.00,1,2.000,100.000,1,-1"},
                                       {"STRT", "RA 00000 STRT"},
                                   });
    EXPECT_TRUE(program.WaitForErrorText("DeviceFractionCollection::startStopRepitition(): start new RepNot #"))
        << program.ErrorOutput();
    // The first slice's fraction begins when the trigger engine takes its trigger, after the repetition
    // has started; only a manual begin during a time-based fraction (collection state 1) stops the
    // slices, one before it begins a manual fraction that the slices then wait for.
    std::string states;
    EXPECT_TRUE(WaitUntil([&] {
        states = controller.DiagBuffer(unit, "FC_CollectionState");
        return std::regex_search(states, std::regex("\n[0-9]+, 1(\n|$)"));
    })) << states;
    controller.ExpectAnswers(unit, {{"FRACCOL:TRIGGER 1", "RA 00000 FRACCOL:TRIGGER 1"}});
    EXPECT_TRUE(program.WaitForErrorText("DeviceFractionCollection::startStopRepitition(): stop aequidistant trigger mode"))
        << program.ErrorOutput();
    EXPECT_TRUE(program.WaitForErrorText("DeviceFractionCollection::stopRepitition():  stop RepNot #"))
        << program.ErrorOutput();
    for (const uint16_t core : {unit, second})
        EXPECT_EQ("RA 00000 STPR", controller.Ask(core, "STPR"));
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}
