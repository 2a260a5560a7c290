/*
 * Types a batch of shell commands into one running program without waiting between them, then
 * checks the answers from a single copy of its error output. The last command only marks the end
 * of the batch, and each answer is looked up by the line that was typed.
 */
#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The transport device's shell commands in the running program, typed on its standard input.
namespace
{
// Compared as a whole vector, so the number of usages, their order and their exact spelling all
// count.
const std::vector<std::string> USAGES = {
    "DeviceTransportDefaultConfigDump()",
    "DeviceTransportDefaultConfigSet(int id, Float val)",
    "DeviceTransport_DisableSegRedPhase([ int disableSegRedPhase{0...1} ])",
    "DeviceTransport_State()",
    "DeviceTransport_StaticClearanceLo( [ double clearLo ])",
    "DeviceTransport_StaticClearanceUp( [ double clearUp ])",
};

TEST(PelkoHostTransportShellTest, TheShellListsTheTransportCommandsAndAnswersThem)
{
    TestFolder root("PelkoHostTransportShell");
    RunningHost host(root, 75);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    program.Type("flist DeviceTransport*");
    // The values probe the limits: 40 for id 2 is refused as out of range, while 60000 for the
    // lower clearance is taken but reported as 50000.
    const struct
    {
        std::string line;
        std::vector<std::string> texts;
    } commands[] = {
        {"call DeviceTransportDefaultConfigDump()",
         {"DeviceTransport: Transport default params:\n", "Successfully executed 'DeviceTransportDefaultConfigDump()'"}},
        {"call DeviceTransportDefaultConfigSet(2, 40)",
         {"ERROR: set val 40 out of range!", "Parameter error when executing 'DeviceTransportDefaultConfigSet(int id, Float val)'"}},
        {"call DeviceTransportDefaultConfigSet(0, 1000)",
         {"Successfully executed 'DeviceTransportDefaultConfigSet(int id, Float val)'"}},
        {"call DeviceTransport_StaticClearanceLo(60000)", {"set Debug_StaticClearance_LowerBound=50000"}},
        {"call DeviceTransport_State()", {" InitStateFlags: \n OperatingState: SHUT DOWN\n Z-axis detected: 0\n"}},
    };
    for (const auto& each : commands)
        program.Type(each.line);
    // Its pattern differs from that of the first flist, so its echo cannot be mistaken for the
    // earlier one.
    program.Type("flist DeviceTransport_State*");
    ASSERT_TRUE(program.WaitForErrorText("COMMAND TraceServer: flist DeviceTransport_State*")) << program.ErrorOutput();
    const std::string output = program.ErrorOutput();

    const std::string list = ShellAnswer(output, "flist DeviceTransport*");
    EXPECT_EQ(USAGES, ListedFunctions(list, "DeviceTransport")) << list;
    for (const auto& each : commands)
    {
        SCOPED_TRACE(each.line);
        const std::string answer = ShellAnswer(output, each.line);
        // Each text may stand anywhere in the answer; their order is not checked.
        for (const std::string& text : each.texts)
            EXPECT_NE(std::string::npos, answer.find(text)) << text << "\n" << answer;
    }
    host.Stop();
}
}  // namespace
