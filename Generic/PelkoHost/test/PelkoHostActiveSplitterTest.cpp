#include "CoreEventController.h"
#include "DiagController.h"
#include "HostListings.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

// The active splitter on the command line is hosted in a core of its own beside the module's cores, on
// the bus of the test's own hub: its valve comes up from its tag, switches in the modes of its table and
// reports the errors of its simulated drive.
namespace
{
constexpr char SLAVE_TYPE[] = "P5113K";

// The event lines of the core's event unit up to the first that done takes (none after a wait without
// lines).
std::vector<std::string> EventsUntil(HostController& controller, uint16_t events, const LineTest& done)
{
    std::vector<std::string> lines;
    controller.Send(TavokGrant(events));
    for (std::string unit = controller.Answer(); !unit.empty(); unit = controller.Answer())
    {
        lines.push_back(unit.substr(4));
        controller.Send(TavokGrant(events));
        if (done(lines.back()))
            break;
    }
    return lines;
}

TEST(PelkoHostActiveSplitterTest, TheHostedSplitterComesUpSwitchesAndFailsOnItsDrivesError)
{
    RunningSlaveHost started("PelkoHostActiveSplitter", 249, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << TestFolder::Read(started.root.Path() + "/AssertionBufferPC.txt");
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();

    {
        // The start-up ends by itself once the valve has answered its first move (EC 10); the splitter
        // is still meanwhile.
        HostController controller(host);
        const uint16_t events = controller.OpenOnceKnown(SLAVE_TYPE, "EV", HostController::OUT_ONLY);
        ASSERT_NE(HostController::REFUSED, events) << program.ErrorOutput();
        const std::vector<std::string> lines =
            EventsUntil(controller, events, [](const std::string& line) { return line.rfind("EC 00010", 0) == 0; });
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(0u, lines.back().rfind("EC 00010", 0)) << ::testing::PrintToString(lines) << program.ErrorOutput();
    }

    HostController controller(host);
    Listings listings(controller, SLAVE_TYPE);
    ASSERT_TRUE(listings.Opened()) << program.ErrorOutput();
    const uint16_t commands = listings.Input();
    // The built-in lists are there once the parser has built them.
    EXPECT_EQ("RA 00000 COSY:DUMP -1", AskUntil(controller, program, commands, "COSY:DUMP -1", "RA 00000 COSY:DUMP -1", 10000));
    EXPECT_EQ("RA 00000 COSY:DUMP -2", controller.Ask(commands, "COSY:DUMP -2"));
    // The default mode is the first row after the rest row of the tag's table: 0.2 Hz between positions 1
    // and 2; the table's last row is 30.
    controller.ExpectAnswers(commands, {
                                           {"SPLIT:MODE?", "RA 00000 SPLIT:MODE 1"},
                                           {"SPLIT:PARAM?", "RA 00000 SPLIT:PARAM 0.200,1,2"},
                                           {"SPLIT:USETT?", "RA 00000 SPLIT:USETT 1"},
                                           {"SPLIT:MODE 31", "RE 00502 SPLIT:MODE 31"},
                                           {"SPLIT:MODE?", "RA 00000 SPLIT:MODE 1"},
                                           {"SPLIT:MODE 30", "RA 00000 SPLIT:MODE 30"},
                                           {"SPLIT:PARAM?", "RA 00000 SPLIT:PARAM 2.000,3,4"},
                                           {"SPLIT:MFLOW 1.5", "RA 00000 SPLIT:MFLOW 1.500"},
                                           {"SPLIT:MFLOW?", "RA 00000 SPLIT:MFLOW 1.500"},
                                           {"~ADC? 2", "RA 00000 ~ADC 2,35390"},
                                       });
    // "SPLIT" is a command of the time table, which takes entries once its lines are ready after the
    // start.
    EXPECT_EQ("RA 00000 AT:SPLIT 1.50,1",
              AskUntil(controller, program, commands, "AT:SPLIT 1.5,1", "RA 00000 AT:SPLIT 1.50,1", 10000));
    controller.ExpectAnswers(commands, {
                                           {"AT:SPLIT 3,0", "RA 00000 AT:SPLIT 3.00,0"},
                                           {"AT:SPLIT? 1.5", "RA 00000 AT:SPLIT 1.50,1"},
                                           {"AT:SPLIT:DEL 1.5", "RA 00000 AT:SPLIT:DEL 1.50"},
                                           {"AT:SPLIT? 1.5", "RE 00304 AT:SPLIT 1.50"},
                                           {"AT:SPLIT:DEL", "RA 00000 AT:SPLIT:DEL "},
                                       });
    const std::string table = listings.List("SPLIT:TABLE");
    for (const char* row : {"Mode, Frequency, FirstPos, SecondPos, GrooveSize;0, 0, 1, 0, 18;1, 0.2, 1, 2, 18;",
                            ";11, 0.2, 5, 6, 30;", ";30, 2, 3, 4, 60;\n"})
        EXPECT_NE(std::string::npos, table.find(row)) << row << " in " << table;

    // Switching is the state "SplitterOn" of the event controller; its switches are counted at the stop.
    CoreEventController valve(host, SLAVE_TYPE);
    EXPECT_EQ("RA 00000 SPLIT:MODE 10", valve.Ask("SPLIT:MODE 10", nullptr));
    EXPECT_EQ("RA 00000 SPLIT 1", valve.Ask("SPLIT 1", Matches("ES 31501.*")));
    // Half a cycle of 250 ms: four switches a second, counted in whole seconds of the module's clock, which
    // is the test's: once two seconds have begun since the start, the splitter has switched for one at least.
    const time_t switchedOn = time(nullptr);
    EXPECT_TRUE(WaitUntil([&] { return time(nullptr) >= switchedOn + 2; }));
    EXPECT_EQ("RA 00000 SPLIT 0", valve.Ask("SPLIT 0", Matches("ES 31500.*")));
    DiagController diag(host, SLAVE_TYPE);
    ASSERT_TRUE(diag.Opened());
    EXPECT_EQ("RA 00002 DIAG:LIST \"SPLIT, CNT\"", diag.Ask("DIAG:LIST \"SPLIT, CNT\""));
    std::string pages;
    for (const std::string& page : diag.Pages())
        pages += page;
    std::smatch stop;
    ASSERT_TRUE(std::regex_search(pages, stop, std::regex("STOP, on time = ([0-9]+)s, switch count = ([0-9]+)"))) << pages;
    EXPECT_GE(std::stoi(stop[1]), 1) << pages;
    EXPECT_EQ(std::stoi(stop[1]) * 4, std::stoi(stop[2])) << pages;
    EXPECT_NE(std::string::npos, pages.find("START, period = 250ms, first encoder pos = 1320, second encoder pos = 1080"))
        << pages;
    EXPECT_NE(std::string::npos, pages.find("\nSC, " + std::string(stop[2]) + ", " + std::string(stop[2]) + ", ")) << pages;

    // A drive error stops the switching and leaves the splitter in its permanent error.
    program.Type("call ActiveSplitterSimulateError()");
    EXPECT_TRUE(program.WaitForErrorText(
        "ActiveSplitterSimulator: no ErrorCode received | call ActiveSplitterSimulateError(ErrorCode)"));
    EXPECT_EQ("RA 00000 SPLIT 1", valve.Ask("SPLIT 1", Matches("ES 31501.*")));
    program.Type("call ActiveSplitterSimulateError(7)");
    EXPECT_TRUE(program.WaitForErrorText("ActiveSplitterSimulator: error 7 sent"));
    // The drive's code comes with the error; the failure is permanent: the core enters its error state.
    bool reported = false;
    EXPECT_EQ("RA 00000 SPLIT:USETT 1", valve.Ask("SPLIT:USETT?", [&reported](const std::string& line) {
        reported = reported || std::regex_match(line, std::regex("EE 31512, [0-9]+, 7"));
        return reported && line.rfind("ES 00102", 0) == 0;
    }));
    EXPECT_TRUE(reported);
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
// A run of the program's analysis started from a controller of the module: the splitter's time table
// switches it on at its entry's point of the run and off at the next; the run's stop ends it.
TEST(PelkoHostActiveSplitterTest, ARunStartedFromOutsideCarriesOutTheTimedSplitEntries)
{
    RunningSlaveHost started("PelkoHostActiveSplitterRun", 210, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();

    HostController module(host);
    const uint16_t unit = module.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    const uint16_t second = module.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    ASSERT_TRUE(EndTheStartUpOfBothCores(module, unit, second));

    CoreEventController splitter(host, SLAVE_TYPE);
    // The entries: on 3 s into the run, off 3 s later. The time table takes them once its lines are
    // ready after the start.
    HostController entries(host);
    const uint16_t table = entries.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, table);
    EXPECT_EQ("RA 00000 AT:SPLIT 0.05,1",
              AskUntil(entries, program, table, "AT:SPLIT 0.05,1", "RA 00000 AT:SPLIT 0.05,1", 10000));
    entries.ExpectAnswers(table, {
                                     {"AT:SPLIT 0.10,0", "RA 00000 AT:SPLIT 0.10,0"},
                                     {"SPLIT:MODE 10", "RA 00000 SPLIT:MODE 10"},
                                 });
    GiveEachCoreTheMainListRun(module, {second, unit});
    // The run begins after the start is sent: each switch comes no earlier than its entry's point.
    const auto sent = std::chrono::steady_clock::now();
    const auto since = [&sent] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
    };
    module.ExpectAnswers(unit, {{"STRT", "RA 00000 STRT"}});
    EXPECT_EQ("RA 00000 SPLIT:MODE 10", splitter.Ask("SPLIT:MODE?", Matches("ES 31501.*")));
    EXPECT_LE(3000, since());
    EXPECT_EQ("RA 00000 SPLIT:MODE 10", splitter.Ask("SPLIT:MODE?", Matches("ES 31500.*")));
    EXPECT_LE(6000, since());
    EXPECT_EQ("RA 00000 STPR", module.Ask(unit, "STPR"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
}  // namespace
