#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <utility>

// The column thermostat's control in a hosted core of its own on the bus of the test's own hub: the
// Peltier stages, their temperature monitors, the fans and the power budget run on the simulated boards.
namespace
{
constexpr char MODEL[] = "P5111K";
constexpr int HEAT_UP_MS = 240000;

// The latest point of one of the thermostat's 32-bit raw-data sources ("... : value"); none before the
// first point.
std::optional<long> LatestPoint(HostController& controller, uint16_t unit, const std::string& source)
{
    const std::string answer = controller.Ask(unit, "RAWD:SIG:DATA? " + source);
    std::smatch parts;
    if (!std::regex_match(answer, parts, std::regex("RA 00000 RAWD:SIG:DATA " + source + ",\"no\\. " + source +
                                                    ", type 6, .* : (-?[0-9]+)\"")))
        return std::nullopt;
    return std::stol(parts[1]);
}

TEST(PelkoHostFennoControlTest, TheStagesSwitchOnHeatTheZonesToReadyAndTheFansAndBudgetFollow)
{
    RunningSlaveHost started("PelkoHostFennoControl", 241, MODEL);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(MODEL, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    const std::string up = "RA 00000 STAT \"PRERUN, NO_ANALYSIS, NO_ERROR, NOT_READY, NO_TEST\"";
    ASSERT_EQ(up, AskUntil(controller, program, commands, "STAT?", up, 10000));
    // The thermostat's core is the program's sixth block.
    program.Type("bshell 6");
    program.Type("ton");
    for (const char* scope : {"FennoPeltier", "FennoPerformance"})
    {
        program.Type(std::string("set ") + scope + " stream");
        ASSERT_TRUE(TraceSettingsInForce(program, scope));
    }

    // Duties by hand, which the fans' timer leaves: the simulated heat-sink fans turn at 1.2 rps per
    // percent, and the budget leaves each stage half of what the two fans (2.5 W at 100 %) leave.
    EXPECT_EQ("RA 00000 ~LFAN 50", controller.Ask(commands, "~LFAN 50"));
    EXPECT_EQ("RA 00000 ~RFAN 20", controller.Ask(commands, "~RFAN 20"));
    EXPECT_EQ("RA 00000 ACT:LFAN 60", AskUntil(controller, program, commands, "ACT:LFAN?", "RA 00000 ACT:LFAN 60", 10000));
    EXPECT_EQ("RA 00000 ACT:RFAN 24", AskUntil(controller, program, commands, "ACT:RFAN?", "RA 00000 ACT:RFAN 24", 10000));
    EXPECT_EQ("RA 00000 ACT:LIM 53.1,53.1",
              AskUntil(controller, program, commands, "ACT:LIM?", "RA 00000 ACT:LIM 53.1,53.1", 10000));
    // The speeds are raw data in rps, the left and right fan on the last two sources.
    for (const auto& [sourceNumber, fanSpeed] : {std::pair{"23", 60L}, std::pair{"24", 24L}})
    {
        const char* source = sourceNumber;  // a lambda of clang 14 cannot take a binding
        const long speed = fanSpeed;
        std::optional<long> point;
        EXPECT_TRUE(WaitUntil([&] { return (point = LatestPoint(controller, commands, source)) == speed; }))
            << source << " " << controller.Ask(commands, std::string("RAWD:SIG:DATA? ") + source);
    }
    EXPECT_EQ("RA 00000 ~FAN:AUTO", controller.Ask(commands, "~FAN:AUTO"));
    EXPECT_EQ("RA 00000 LRDD 0.8", controller.Ask(commands, "LRDD?"));

    const size_t from = program.ErrorOutput().size();
    const std::pair<std::string, std::string> switching[] = {
        {"TEMP 28", "RA 00000 TEMP 28.0"},
        {"THRM 1", "RA 00000 THRM 1"},
    };
    // Off, with the seconds since the start (the last switch).
    EXPECT_EQ(0u, controller.Ask(commands, "ACT:LPON?").rfind("RA 00000 ACT:LPON 0,\"00:00:", 0));
    for (const auto& [line, answer] : switching)
        EXPECT_EQ(answer, controller.Ask(commands, line));
    for (const char* side : {"left", "right"})
        EXPECT_TRUE(program.WaitForErrorTextAfter(std::string("FennoPeltier, ") + side + " peltier on", from))
            << program.ErrorOutput().substr(from);
    EXPECT_EQ(0u, controller.Ask(commands, "ACT:LPON?").rfind("RA 00000 ACT:LPON 1,\"00:00:", 0));
    // Each tick's measurements are raw data: heating, both stages draw a current (mA), and their voltage,
    // resistance and power come beside it.
    for (const char* source : {"11", "17"})
        EXPECT_TRUE(WaitUntil([&] { return LatestPoint(controller, commands, source).value_or(0) > 0; }))
            << source << " " << controller.Ask(commands, std::string("RAWD:SIG:DATA? ") + source);
    for (const char* source : {"12", "13", "14", "18", "19", "20"})
        EXPECT_TRUE(LatestPoint(controller, commands, source).has_value())
            << source << " " << controller.Ask(commands, std::string("RAWD:SIG:DATA? ") + source);
    // While the stage is controlled its duty is not set by hand.
    EXPECT_EQ("RE 32001 ~LPWM 10.0", controller.Ask(commands, "~LPWM 10"));
    // The wait is answered at once and ends once the left zone is ready.
    EXPECT_EQ("RA 00000 WLTR 600", controller.Ask(commands, "WLTR 600"));

    // The monitor reports the heat-up, the zone in range and ready, and the performance of the approach.
    size_t at = from;
    for (const std::string line :
         {"FennoPeltier, left heat up from ", "FennoPeltier, left temp in range, temp = ", "FennoPeltier, left temp ready, temp = ",
          "FennoPerformance, left: ", "FennoPeltier, wait left temp done"})
    {
        ASSERT_TRUE(program.WaitForErrorTextAfter(line, at, HEAT_UP_MS)) << line << program.ErrorOutput().substr(from);
        at = program.ErrorOutput().find(line, at);
    }
    EXPECT_NE(std::string::npos, program.ErrorOutput().find(" -> 28deg (+/-0.8), range time = ", from));

    EXPECT_EQ("RA 00000 ACT:WLTR 0", controller.Ask(commands, "ACT:WLTR?"));
    EXPECT_EQ("RA 00000 THRM 0", controller.Ask(commands, "THRM 0"));
    for (const char* side : {"left", "right"})
        EXPECT_TRUE(program.WaitForErrorTextAfter(std::string("FennoPeltier, ") + side + " peltier off", from));
    EXPECT_EQ("RA 00000 ~LPWM 0.0", controller.Ask(commands, "~LPWM 0"));
    // The stages' messages that the bus hands back are kept for the next ones, never read as the boards'.
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("FennoPeltier: invalid")) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
}  // namespace
