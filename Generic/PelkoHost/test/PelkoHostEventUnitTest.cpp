#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

// A controller on port 9100 opens the event unit of a module core and asks for the recorded errors and
// the names of event numbers, as an instrument-control program does.
namespace
{
TEST(PelkoHostEventUnitTest, TheEventUnitGreetsReportsStartUpAndTheCatalogueNamesEvents)
{
    TestFolder root("PelkoHostEventUnit");
    RunningHost host(root, 70);
    ASSERT_TRUE(host.Ready());
    const std::map<std::string, int> processes = host.ProcessCounts();
    EXPECT_EQ(2, processes.count("EvCuProcess") != 0 ? processes.at("EvCuProcess") : 0) << "one in each module core";
    HostController controller(host);
    const uint16_t events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, events);
    controller.Send(TavokGrant(events));
    const std::string opened = controller.AnswerOn(events);
    EXPECT_TRUE(std::regex_match(opened, std::regex("EC 00003, [0-9]+, 0"))) << opened;

    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
        {"~ERR?", "RA 00000 ~ERR \"no error\""},
        {"~EV? 10210",
         "RA 00000 ~EV 10210,\"COLD_STARTED\",\"EV 10210 <out time_of_coldstart:Time_in_SecsSince1970>\","
         "\"EV_COLD_STARTED\""},
        {"~EV? 62", "RA 00000 ~EV 62,\"TIMEOUT\",\"EE 00062\",\"EV_TIMEOUT\""},
        {"~EV? 1", "RA 00000 ~EV 1,\"\",\"\",\"\""},
    });
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}

// Reads the units that come, keeping one frame granted to the event unit on socket events (one now, one
// for each of its lines), until done(lines) holds or nothing more comes: the lines of the event unit; the
// answers on other sockets go into others.
std::vector<std::string> EventLines(HostController& controller, uint16_t events,
                                    const std::function<bool(const std::vector<std::string>&)>& done,
                                    std::vector<std::string>& others)
{
    std::vector<std::string> lines;
    controller.Send(TavokGrant(events));
    for (std::string unit = controller.Answer(); !unit.empty(); unit = controller.Answer())
    {
        const auto socket = static_cast<uint16_t>(static_cast<uint8_t>(unit[2]) << 8 | static_cast<uint8_t>(unit[3]));
        if (socket != events)
        {
            others.push_back(unit.substr(4));
            continue;
        }
        lines.push_back(unit.substr(4));
        controller.Send(TavokGrant(events));
        if (done(lines))
            break;
    }
    return lines;
}

// Whether the lines end with the replay of the four words of the not-ready conditions.
bool HasTheNotReadyWords(const std::vector<std::string>& lines)
{
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("EV 1018", 0) == 0; }) == 4;
}

// Checks what an event unit learns once start-up is done: EC 10 first, then the events of the machines'
// current states, then the kept words of the not-ready conditions, each once, stamped now; in word 0 the
// start-up condition (bit 0) is clear.
void ExpectTheEndOfStartUp(const std::vector<std::string>& lines)
{
    SCOPED_TRACE(::testing::PrintToString(lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines.front(), std::regex("EC 00010, [0-9]+, 0")));
    const auto words = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("EV", 0) == 0; });
    EXPECT_GT(words - lines.begin(), 1) << "no state events";
    for (auto state = lines.begin() + 1; state != words; ++state)
        EXPECT_TRUE(std::regex_match(*state, std::regex("ES [0-9]{5}, [0-9]+, -?[0-9]+"))) << *state;
    std::vector<std::string> numbers;
    const std::regex word("EV (1018[0-3]), [0-9]+, (-?[0-9]+)");
    for (auto line = words; line != lines.end(); ++line)
    {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(*line, parts, word)) << *line;
        numbers.push_back(parts[1]);
        if (parts[1] == "10180")
        {
            EXPECT_EQ(0, std::stol(parts[2]) & 1) << "start-up still set";
        }
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ((std::vector<std::string>{"10180", "10181", "10182", "10183"}), numbers);
}

TEST(PelkoHostEventUnitTest, EventUnitsLearnTheEndOfStartUpTheCurrentStatesAndTheKeptEvents)
{
    TestFolder root("PelkoHostEventUnitStartUp");
    RunningHost host(root, 175);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t early = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, early);
    controller.Send(TavokGrant(early));
    const std::string opened = controller.AnswerOn(early);
    EXPECT_TRUE(std::regex_match(opened, std::regex("EC 00003, [0-9]+, 0"))) << opened;

    // Opened during start-up: nothing more until start-up is done.
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.SendUnit(unit, "~TRIG 4");
    std::vector<std::string> answers;
    ExpectTheEndOfStartUp(EventLines(controller, early, HasTheNotReadyWords, answers));
    // The instruction's answer comes before, among or after the lines.
    if (answers.empty())
        answers.push_back(controller.AnswerOn(unit));
    EXPECT_EQ(answers, std::vector<std::string>{"RA 00000 ~TRIG 4"});

    // Opened after start-up: all of it at once, after the greeting.
    const uint16_t late = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, late);
    controller.Send(TavokGrant(late));
    std::vector<std::string> lines = EventLines(controller, late, HasTheNotReadyWords, answers);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines.front(), std::regex("EC 00003, [0-9]+, 0"))) << lines.front();
    lines.erase(lines.begin());
    ExpectTheEndOfStartUp(lines);

    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}
// The robot's machines in the fraction-collector core: the start-up delay of five seconds after the
// start ends the robot's start-up, and the robot module tells its group that start-up is done (event
// 128, trigger 4), so the core's start-up ends without a controller's trigger. The robot initialises
// itself meanwhile, and the robot and transport machines end in their ready states, whose state events
// the event unit shows (the error states the delay marks show only when the start-up ends before the
// initialisation has begun).
TEST(PelkoHostEventUnitTest, TheRobotsStartUpDelayEndsTheStartUpAndTheRobotAndItsTransportGetReady)
{
    TestFolder root("PelkoHostEventUnitRobot");
    RunningHost host(root, 178);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, events);
    auto shows = [](const std::vector<std::string>& lines, const char* head) {
        return std::any_of(lines.begin(), lines.end(), [head](const std::string& line) { return line.rfind(head, 0) == 0; });
    };
    const char* const expected[] = {"EC 00010", "ES 29591", "ES 29595"};
    std::vector<std::string> others;
    const std::vector<std::string> lines = EventLines(
        controller, events,
        [&](const std::vector<std::string>& seen) {
            return std::all_of(std::begin(expected), std::end(expected), [&](const char* head) { return shows(seen, head); });
        },
        others);
    for (const char* head : expected)
        EXPECT_TRUE(shows(lines, head)) << head << ": " << ::testing::PrintToString(lines);
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}
}  // namespace
