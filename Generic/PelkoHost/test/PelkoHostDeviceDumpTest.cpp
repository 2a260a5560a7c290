#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// The dump of the device processes from the debug shell of the running program, in the default model.
namespace
{
// The processes whose dump the text holds, in order. A dump is the process's line between two lines of
// 61 asterisks, its devices' dumps and a closing line of asterisks: empty when a dump is not complete.
std::vector<std::string> DumpedProcesses(const std::string& text)
{
    const std::string stars = "\\*{61}\n";
    const std::regex head(stars + "PROCESS: ([A-Za-z]+)\n" + stars);
    std::vector<std::string> processes;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), head); match != std::sregex_iterator(); ++match)
        processes.push_back((*match)[1]);
    std::istringstream lines(text);
    size_t starLines = 0;
    for (std::string line; std::getline(lines, line);)
        starLines += line == std::string(61, '*') ? 1 : 0;
    return starLines == 3 * processes.size() ? processes : std::vector<std::string>{};
}

TEST(PelkoHostDeviceDumpTest, TheShellDumpsEveryDeviceProcessInTurnAndTheProgramGoesOn)
{
    TestFolder root("PelkoHostDeviceDump");
    RunningHost host(root, 222);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    const std::string line = "call OpSeqDevicesDumpStates";
    program.Type(line);
    ASSERT_TRUE(program.WaitForErrorText("Successfully executed 'OpSeqDevicesDumpStates'")) << program.ErrorOutput();
    const std::string answer = ShellAnswer(program.ErrorOutput(), line);
    // The module's device processes: the object definitions, the fraction collector's main, the robot's
    // main, the robot's valve process and the sampler's main.
    EXPECT_EQ((std::vector<std::string>{"ObjectDefinitionFactory", "PelkoFracColMain", "PelkoRobot",
                                        "SolenoidValveDeviceNotAborting", "PelkoSamplerMain"}),
              DumpedProcesses(answer))
        << answer;

    // Still running: a controller is answered and the program ends when told.
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    EXPECT_EQ(0u, controller.Ask(unit, "IDN?").rfind("RA 00000 IDN ", 0));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
}
}  // namespace
