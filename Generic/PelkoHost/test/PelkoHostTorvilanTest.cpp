#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

// The solvent and valve module on the command line is hosted in a core of its own beside the module's
// cores, on the bus of the test's own hub; a controller on port 9100 opens that core's input unit and
// drives the module's commands, which its simulated hardware answers.
namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";

std::string PipeFor(const char* name)
{
    return std::string("HostTorvilan") + name + "-" + std::to_string(getpid());
}

TEST(PelkoHostTorvilanTest, TheHostedModuleComesUpAndAnswersItsCommandsThroughItsSimulatedHardware)
{
    const std::string pipe = PipeFor("Up");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostTorvilanUp");
    // The slave shares the program's serial number, so that the controller reaches its core.
    RunningHost host(root, 213, {"/PIPE", pipe, "/SLAVE", std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL});
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    ASSERT_TRUE(program.WaitForErrorText(std::string("INIT: (6) send to ") + SLAVE_TYPE + "_")) << program.ErrorOutput();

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
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    StopHub(hub);
}
}  // namespace
