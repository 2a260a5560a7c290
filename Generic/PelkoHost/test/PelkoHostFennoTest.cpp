#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Both models of the column thermostat on the command line are hosted in cores of their own beside the
// module's cores, on the bus of the test's own hub; a controller opens each core's input unit.
namespace
{
constexpr char MODEL_A[] = "P5110K";
constexpr char MODEL_B[] = "P5111K";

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
