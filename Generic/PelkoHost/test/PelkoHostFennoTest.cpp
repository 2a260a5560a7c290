#include "DiagController.h"
#include "HostListings.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

// Both models of the column thermostat on the command line are hosted in cores of their own beside the
// module's cores, on the bus of the test's own hub; a controller opens each core's input unit.
namespace
{
constexpr char MODEL_A[] = "P5110K";
constexpr char MODEL_B[] = "P5111K";

// The number at the end of an answer ("RA 00000 ACT:TEMP 25.012"); NaN when there is none.
double Value(const std::string& answer)
{
    const size_t blank = answer.rfind(' ');
    return blank == std::string::npos ? std::nan("") : std::atof(answer.c_str() + blank + 1);
}

struct Model
{
    const char* type;
    unsigned address;
    const char* door;
    const char* tooHigh;
    const char* highest;
};

TEST(PelkoHostFennoTest, EachModelComesUpOffWithItsListsAndAnswersItsOwnRanges)
{
    for (const Model& model : {Model{MODEL_A, 236, "unknown", "85.1", "85"}, Model{MODEL_B, 237, "closed", "110.1", "110"}})
    {
        SCOPED_TRACE(model.type);
        RunningSlaveHost started(std::string("PelkoHostFenno") + model.type, model.address, model.type);
        ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
        RunningHost& host = started.host;
        ChildProcess& program = host.Program();
        HostController controller(host);
        const uint16_t commands = controller.OpenOnceKnown(model.type, "IN");
        ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
        // The start-up ends (trigger 4): the core leaves its analysis start-up, not ready while the
        // thermostat is off.
        const std::string up = "RA 00000 STAT \"PRERUN, NO_ANALYSIS, NO_ERROR, NOT_READY, NO_TEST\"";
        EXPECT_EQ(up, AskUntil(controller, program, commands, "STAT?", up, 10000));
        // Not ready while the thermostat is off: not-ready bit 8, "ThermoOff".
        const std::string notReady = controller.Ask(commands, "ACT:NRDY?");
        EXPECT_EQ(256, static_cast<long>(Value(notReady)) & 256) << notReady;
        // The built-in lists are there once the parser has built them, the last one last.
        EXPECT_EQ("RA 00000 COSY:DUMP -999",
                  AskUntil(controller, program, commands, "COSY:DUMP -999", "RA 00000 COSY:DUMP -999", 10000));
        for (const char* list : {"-1", "-2", "-400", "-401", "-402", "-405", "-406", "-407", "-410", "-411", "-412",
                                 "-413", "-414", "-415", "-416", "-600", "-610", "-620"})
            EXPECT_EQ(std::string("RA 00000 COSY:DUMP ") + list,
                      controller.Ask(commands, std::string("COSY:DUMP ") + list));
        const std::pair<std::string, std::string> exchanges[] = {
            {"ACT:DOOR?", std::string("RA 00000 ACT:DOOR \"") + model.door + "\""},
            {"THRM?", "RA 00000 THRM 0"},
            {"ACT:THRM?", "RA 00000 ACT:THRM 0"},
            {"ACT:SETL?", "RA 00000 ACT:SETL 25.0"},
            {std::string("TEMP ") + model.tooHigh, std::string("RE 00502 TEMP ") + model.tooHigh},
            {"ACT:SETL?", "RA 00000 ACT:SETL 25.0"},
            {std::string("TEMP ") + model.highest, std::string("RA 00000 TEMP ") + model.highest + ".0"},
            {"ACT:SETL?", std::string("RA 00000 ACT:SETL ") + model.highest + ".0"},
            // -275 keeps the setpoint, -274 is none; no remote temperature yet.
            {"TEMP -275", "RA 00000 TEMP -275.0"},
            {"ACT:SETL?", std::string("RA 00000 ACT:SETL ") + model.highest + ".0"},
            {"TEMP -274", "RA 00000 TEMP -274.0"},
            {"ACT:SETL?", "RA 00000 ACT:SETL -274.0"},
            {"ACT:REMT?", "RA 00000 ACT:REMT -274.00"},
            {std::string("TEMP ") + model.highest, std::string("RA 00000 TEMP ") + model.highest + ".0"},
            {"THRM 1", "RA 00000 THRM 1"},
            {"THRM?", "RA 00000 THRM 1"},
            {"THRM 0", "RA 00000 THRM 0"},
            {"THRM?", "RA 00000 THRM 0"},
            // Not separated: the right zone follows the left setpoint.
            {"RTMP 40", "RA 00000 RTMP 40.0"},
            {"ACT:SETR?", std::string("RA 00000 ACT:SETR ") + model.highest + ".0"},
            {"~PID? \"LTMP\"", "RA 00000 ~PID \"LTMP\",3.5,0.029999999,60.0,1,-4.5,4.5"},
            {"~PID? \"LCUR\"", "RA 00000 ~PID \"LCUR\",0.800000012,5.0,0.0,1,-52.0,70.0"},
            {"~PID? \"RTMP\"", "RA 00000 ~PID \"RTMP\",3.5,0.029999999,60.0,1,-4.5,4.5"},
            {"~PID? \"XTMP\"", "RE 00502 ~PID \"XTMP\""},
        };
        for (const auto& [line, answer] : exchanges)
            EXPECT_EQ(answer, controller.Ask(commands, line));
        EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
        EXPECT_EQ(0, host.Stop());
        StopHub(started.hub);
    }
}

// The temperature measurement works on the simulated sensor board's reports: the zones at 25 °C read
// 25.5 above and 24.5 below, with ±0.01 K of noise.
TEST(PelkoHostFennoTest, TheMeasurementFollowsTheSensorBoardAndTakesOffsetsAndCalibrations)
{
    RunningSlaveHost started("PelkoHostFennoTemp", 239, MODEL_B);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(MODEL_B, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    std::string upper;
    EXPECT_TRUE(WaitUntil([&] { return std::fabs(Value(upper = controller.Ask(commands, "ACT:LUHX?")) - 25.5) < 0.02; }))
        << upper;
    EXPECT_NEAR(24.5, Value(controller.Ask(commands, "ACT:LLHX?")), 0.02);
    EXPECT_NEAR(25.0, Value(controller.Ask(commands, "ACT:LHS?")), 0.02);
    // The host's 25 raw-data sources are announced beside the core's own.
    Listings listings(controller, MODEL_B);
    ASSERT_TRUE(listings.Opened());
    const std::string sources = listings.List("RAWD:NAME");
    for (const char* source : {"Sig|0|Ambient Temperature;", "Sig|10|Right Heatsink Sensor;", "Sig|24|Right Fan Speed;"})
        EXPECT_NE(std::string::npos, sources.find(source)) << source << sources;
    // The drift needs ten reports.
    EXPECT_EQ("RA 00000 ACT:DRIFT 0.000,0.000", controller.Ask(commands, "ACT:DRIFT?"));

    // The sensor modes: upper, lower, their mean; a mode above 3 is ignored.
    const struct
    {
        const char* mode;
        double temperature;
    } modes[] = {{"0", 25.5}, {"1", 24.5}, {"2", 25.0}};
    for (const auto& mode : modes)
    {
        const std::string line = std::string("~SENS ") + mode.mode;
        EXPECT_EQ("RA 00000 " + line, controller.Ask(commands, line));
        std::string temperature;
        EXPECT_TRUE(WaitUntil([&] {
            return std::fabs(Value(temperature = controller.Ask(commands, "ACT:TEMP?")) - mode.temperature) < 0.03;
        })) << mode.mode << " " << temperature;
    }
    EXPECT_EQ("RA 00000 ~SENS 9", controller.Ask(commands, "~SENS 9"));
    EXPECT_EQ("RA 00000 ~SENS 2", controller.Ask(commands, "~SENS?"));

    // The sensor offset halves the difference of the two sensors; cleared it is 0.
    const std::string offset = controller.Ask(commands, "LSOF");
    EXPECT_NEAR(1.0, Value(offset), 0.03) << offset;
    EXPECT_NEAR(1.0, Value(controller.Ask(commands, "LSOF?")), 0.03);
    EXPECT_TRUE(WaitUntil([&] { return std::fabs(Value(controller.Ask(commands, "ACT:LSOF?"))) < 0.03; }));
    EXPECT_EQ("RA 00000 LSOF:CLEAR", controller.Ask(commands, "LSOF:CLEAR"));
    EXPECT_EQ("RA 00000 LSOF 0.000", controller.Ask(commands, "LSOF?"));

    // A calibration of one point, of two points at least 20 K apart, and the ambient correction's range.
    const std::pair<std::string, std::string> exchanges[] = {
        {"LCLB 20,0.5", "RA 00000 LCLB 20.0,0.500"},
        {"LCLB?", "RA 00000 LCLB 20.0,0.500"},
        {"LCLB 20,0.1,39.9,0.2", "RE 32059 LCLB 20.0,0.100,39.9,0.200"},
        {"LCLB 20,0.1,40,0.2", "RA 00000 LCLB 20.0,0.100,40.0,0.200"},
        {"LCLB?", "RA 00000 LCLB 20.0,0.100,40.0,0.200"},
        {"~ACOR?", "RA 00000 ~ACOR -0.01"},
        {"~ACOR 0.06", "RE 00502 ~ACOR 0.06"},
        {"~ACOR -0.02", "RA 00000 ~ACOR -0.02"},
        {"~ACOR?", "RA 00000 ~ACOR -0.02"},
    };
    for (const auto& [line, answer] : exchanges)
        EXPECT_EQ(answer, controller.Ask(commands, line));
    // The column-switching valve comes up from its tag's whole default block once its drive has answered.
    EXPECT_EQ("RA 00000 ACT:POS 1", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 1", 30000));
    // The measurement's and the door's diagnostic buffers.
    DiagController diagnosis(host, MODEL_B);
    ASSERT_TRUE(diagnosis.Opened());
    EXPECT_EQ("RA 00005 DIAG:LIST \"CNDS, DOOR, HEATEX, TCAL, TSJIT\"",
              diagnosis.Ask("DIAG:LIST \"CNDS, DOOR, HEATEX, TCAL, TSJIT\""));
    EXPECT_EQ((std::vector<std::string>{"CNDS", "DOOR", "HEATEX", "TCAL", "TSJIT"}),
              CompletedBuffers(diagnosis.Pages()));
    // At 25 °C the two-point calibration gives 0.1 + 0.1 * 5 / 20.
    std::string calibration;
    EXPECT_TRUE(WaitUntil([&] {
        return std::fabs(Value(calibration = controller.Ask(commands, "ACT:LCLB?")) - 0.125) < 0.003;
    })) << calibration;
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}

// Feature records, raw-data registrations and controller names are kept per core: two thermostat cores
// come up side by side in one program.
TEST(PelkoHostFennoTest, TwoThermostatCoresRunInOneProgram)
{
    RunningSlaveHost started("PelkoHostFennoPair", 238, std::vector<std::string>{MODEL_A, MODEL_B});
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(MODEL_A, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    EXPECT_EQ("RA 00000 ACT:DOOR \"unknown\"", controller.Ask(commands, "ACT:DOOR?"));
    EXPECT_EQ("RE 00502 TEMP 86.0", controller.Ask(commands, "TEMP 86"));
    EXPECT_EQ("RA 00000 ~PID \"LTMP\",3.5,0.029999999,60.0,1,-4.5,4.5", controller.Ask(commands, "~PID? \"LTMP\""));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
}  // namespace
