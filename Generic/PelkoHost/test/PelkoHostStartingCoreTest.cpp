#include "HostListings.h"
#include "RunningHost.h"
#include "RunningHub.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

// A hosted core is listed, and a controller may open its units, seconds before it has started: its
// memory opens at INIT phase 5 and its parameters take their setpoints there. Commands sent from the
// moment the core is listed, its memory's and its parameters' among them and a LIST of its parameters'
// setpoints, are refused with 502 and a line until the core has started and answered as usual
// afterwards; none ends the program.
namespace
{
struct HostedType
{
    const char* type;
    unsigned address;
    std::vector<std::string> lines;
};

const HostedType HOSTED_TYPES[] = {
    {"P5107K", 161, {"PPMP:~PRESENT?", "PPMP:~PRESENT 1", "PPMP:DIVO 0.5", "PPMP:DIVO?"}},
    {"P5108K", 162, {"POS 1", "POS?"}},
    {"P5109K", 163, {"GPO2 0", "GPO2?"}},
    {"P5110K", 164, {"TEMP 28", "TEMP?"}},
    {"P5111K", 166, {"TEMP 28", "TEMP?"}},
    {"P5112K", 167, {"VOL3 500", "VOL3?"}},
    {"P5113K", 168, {"SPLIT:MODE 10", "SPLIT:MODE?"}},
};

void PrintTo(const HostedType& hosted, std::ostream* out) { *out << hosted.type; }

// The rounds of the type's lines sent from the moment the core is listed.
constexpr int ROUNDS = 20;
constexpr char SERVED[] = "RA 00000 ";
// Every core lists its parameters' setpoints, as one job: its listing comes on the LI unit.
constexpr char LIST_LINE[] = "LIST \"HOME\"";
constexpr char LISTED[] = "RA 00001 ";
constexpr char REFUSAL_LINE[] = "PASR: FAILED:  core not ready! '";

class PelkoHostStartingCoreTest : public ::testing::TestWithParam<HostedType>
{};

TEST_P(PelkoHostStartingCoreTest, CommandsFromTheMomentTheCoreIsListedAreRefusedUntilItHasStarted)
{
    const HostedType& hosted = GetParam();
    const std::string name = std::string("PelkoHostStarting") + hosted.type;
    const std::string pipe = name + "-" + std::to_string(::getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root(name);
    RunningHost host(root, hosted.address, RunningSlaveHost::Arguments(pipe, hosted.type));
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    // The hosted core is the program's sixth block: its trace lines go to the output from its start.
    program.Type("bshell 6");
    program.Type("ton");

    HostController controller(host);
    Listings listings(controller, hosted.type);
    ASSERT_TRUE(listings.Opened()) << program.ErrorOutput();
    const uint16_t unit = listings.Input();
    std::vector<std::string> lines = hosted.lines;
    lines.push_back(LIST_LINE);
    std::map<std::string, bool> served;
    size_t refused = 0;
    bool ended = false;
    // Asks the line: whether the core served it. A refusal comes only before the core serves; no answer
    // is a program that ended.
    const auto ask = [&](const std::string& line) {
        const std::string answer = controller.Ask(unit, line);
        if (answer == "RE 00502 " + line)
        {
            EXPECT_FALSE(served[line]) << line << " refused after it was served";
            ++refused;
            return false;
        }
        ended = answer.empty();
        EXPECT_EQ(0u, answer.rfind(line == LIST_LINE ? LISTED : SERVED, 0)) << line << ": " << answer
                                                                              << program.ErrorOutput();
        served[line] = !ended;
        return served[line];
    };
    for (int round = 0; round < ROUNDS && !ended; ++round)
        for (size_t i = 0; i < lines.size() && !ended; ++i)
            (void)ask(lines[i]);
    // Once started, the core serves every line; it is asked again while the output takes its lines.
    for (size_t i = 0; i < lines.size() && !ended; ++i)
    {
        const std::string& line = lines[i];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RunningHost::START_WAIT_MS);
        while (!ask(line) && !ended && std::chrono::steady_clock::now() < deadline)
            (void)program.WaitForErrorText("\x01", 100);
        EXPECT_TRUE(served[line]) << line;
    }
    ASSERT_FALSE(ended);
    // The listings of the LISTs served wait on the LI unit for the controller's grants: the first one
    // comes whole.
    EXPECT_TRUE(std::regex_search(listings.List("HOME"), std::regex("^LI[ X][0-9]{4} HOME, T\n")));
    // Every refusal is the start's, named with its line.
    const auto refusalLines = [&] {
        const std::string output = program.ErrorOutput();
        size_t count = 0;
        for (size_t at = output.find(REFUSAL_LINE); at != std::string::npos; at = output.find(REFUSAL_LINE, at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return refusalLines() == refused; })) << refused << " refused";
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(hub);
}

INSTANTIATE_TEST_SUITE_P(EveryHostedType, PelkoHostStartingCoreTest, ::testing::ValuesIn(HOSTED_TYPES),
                         [](const ::testing::TestParamInfo<HostedType>& info) { return info.param.type; });
}  // namespace
