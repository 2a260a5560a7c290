/*
 * Types a listing command and then a series of calls into one running program, and checks the
 * replies from a single copy of its error output. Typing and checking are separate passes: the
 * test waits only for the last command's success line, then cuts each command's answer out of that
 * copy. Plot commands are checked by how their text begins, job commands also by the path text
 * that follows.
 */
#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The path computation's shell commands in the running program, typed on its standard input.
namespace
{
// Compared as a whole vector, so the order counts as well as the spelling; a new command belongs
// at its alphabetical place.
const std::vector<std::string> USAGES = {
    "CBPC_Back()",
    "CBPC_Bed()",
    "CBPC_Closed_FCOnly_Front()",
    "CBPC_Closed_FCOnly_Job(int segIdx{-1 ... N-1})",
    "CBPC_Closed_SamplerAndFC_Front()",
    "CBPC_Closed_SamplerAndFC_Job(int segIdx{-1 ... N-1})",
    "CBPC_Front_Open()",
    "CBPC_Open_Job(int segIdx{-1 ... N-1})",
};

// What the shell printed for the command line, up to its success line; empty when it is missing.
std::string Answer(const std::string& output, const std::string& line)
{
    // The line break in the search text makes the whole command line match, not just its
    // beginning.
    const size_t start = output.find("COMMAND TraceServer: " + line + "\n");
    if (start == std::string::npos)
        return "";
    // Searching from the echo onwards skips the success lines of earlier commands.
    const size_t end = output.find("Successfully executed '", start);
    return end == std::string::npos ? "" : output.substr(start, end - start);
}

TEST(PelkoHostPathComputationTest, TheShellListsThePathCommandsAndPrintsTheCalculatorsPlotsAndJobs)
{
    TestFolder root("PelkoHostPathComputation");
    RunningHost host(root, 157);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    program.Type("flist CBPC*");
    const struct
    {
        std::string line;
        std::string begins;
    } commands[] = {
        {"call CBPC_Back()", "PathCalculator_HousingClosed_SamplerAndFC:\n^ Y"},
        {"call CBPC_Bed()", "PathCalculator_HousingClosed_SamplerAndFC:\n^ Y"},
        {"call CBPC_Closed_FCOnly_Front()", "PathCalculator_HousingClosed_FCOnly:\n^ Y"},
        {"call CBPC_Closed_SamplerAndFC_Front()", "PathCalculator_HousingClosed_SamplerAndFC:\n^ Y"},
        {"call CBPC_Front_Open()", "PathCalculator_HousingOpen:\n^ Y"},
        {"call CBPC_Closed_FCOnly_Job()", " PCP_Start=(Theta=0deg, Y=0um, limit-contour interaction mode=LCIM_FREE), Valid_Start=0\n"},
        {"call CBPC_Closed_SamplerAndFC_Job(0)", " PCP_Start=(Theta=0deg, Y=0um, limit-contour interaction mode=LCIM_FREE), Valid_Start=0\n"},
        {"call CBPC_Open_Job(-1)", " PCP_Start=(Theta=0deg, Y=0um, limit-contour interaction mode=LCIM_FREE), Valid_Start=0\n"},
    };
    for (const auto& each : commands)
        program.Type(each.line);
    // The success line quotes the usage, not the typed "-1". It belongs to the last entry of the
    // table, so a command added after that one would not be waited for.
    ASSERT_TRUE(program.WaitForErrorText("Successfully executed 'CBPC_Open_Job(int segIdx{-1 ... N-1})'"))
        << program.ErrorOutput();
    const std::string output = program.ErrorOutput();

    const std::string list = Answer(output, "flist CBPC*");
    EXPECT_EQ(USAGES, ListedFunctions(list, "CBPC")) << list;

    for (const auto& each : commands)
    {
        SCOPED_TRACE(each.line);
        const std::string answer = Answer(output, each.line);
        const size_t header = answer.find("\n=");
        // An empty answer, from a missing echo or success line, has no header either and ends the
        // test here.
        ASSERT_NE(std::string::npos, header) << answer;
        // The expected text starts on the line after the one beginning with "=".
        const size_t body = answer.find('\n', header + 1) + 1;
        EXPECT_EQ(each.begins, answer.substr(body, each.begins.size())) << answer;
        // "call CBPC_Open_Job(-1)" contains neither "FCOnly" nor "SamplerAndFC", so its path must
        // name PathCalculator_HousingOpen.
        if (each.line.find("_Job(") != std::string::npos)
        {
            // The job's text, then the path's: the calculator, the ends and the plot.
            const std::string name = each.line.find("FCOnly") != std::string::npos     ? "PathCalculator_HousingClosed_FCOnly"
                                     : each.line.find("SamplerAndFC") != std::string::npos ? "PathCalculator_HousingClosed_SamplerAndFC"
                                                                                           : "PathCalculator_HousingOpen";
            EXPECT_NE(std::string::npos, answer.find(" Path computed by '',LPCP_Path:\n" + name + ":\nS: Start: ")) << answer;
            EXPECT_NE(std::string::npos, answer.find("\nD: Dest:  (Theta=0deg, Y=0um")) << answer;
            EXPECT_NE(std::string::npos, answer.find("> T")) << answer;
        }
    }
    host.Stop();
}
}  // namespace
