#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

// A controller on port 9100 drives the system state machines of the module core as an
// instrument-control program does: status before and after start-up, starts of a single analysis and of
// one with a main list, the remote start line and the batch and abort commands. The first dynamic
// core's trace shows the machines' state changes.
namespace
{
using Strings = std::vector<std::string>;

constexpr int TRACE_WAIT_MS = 30000;
constexpr const char* IDLE_WITH_BOTH_CORES = "RA 00000 ACT:~MOCA \"Idle\",0,2,";

// The trace scopes of the first dynamic core that these tests read.
void TraceTheFirstCore(ChildProcess& program)
{
    program.Type("bshell 4");
    program.Type("ton");
    for (const char* scope : {"EventControllerStateMachineChangeState", "MoccaMessage", "QTNProcess", "CosyManager"})
        program.Type(std::string("set ") + scope + " stream");
    EXPECT_TRUE(program.WaitForErrorText("set CosyManager stream", TRACE_WAIT_MS)) << program.ErrorOutput();
}

// Whether the trace shows text after from (reading the program's output meanwhile).
bool WaitForTrace(ChildProcess& program, const std::string& text, size_t from)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TRACE_WAIT_MS);
    while (program.ErrorOutput().find(text, from) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        program.WaitForErrorText("\x01", 50);
    }
    return true;
}

// The states that the machine entered after from, in order.
Strings StatesEntered(const ChildProcess& program, const std::string& machine, size_t from)
{
    const std::string text = program.ErrorOutput().substr(from);
    const std::regex change("STATECHANGE STM " + machine + ": [A-Za-z]+ \\([0-9]+\\) ==> ([A-Za-z]+) \\(");
    Strings states;
    for (std::sregex_iterator it(text.begin(), text.end(), change), end; it != end; ++it)
        states.push_back((*it)[1]);
    return states;
}

// Asks until the answer starts with wanted; the last answer.
std::string AskUntil(HostController& controller, ChildProcess& program, uint16_t unit, const std::string& line,
                     const std::string& wanted)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TRACE_WAIT_MS);
    std::string answer = controller.Ask(unit, line);
    while (answer.rfind(wanted, 0) != 0 && std::chrono::steady_clock::now() < deadline)
    {
        program.WaitForErrorText("\x01", 200);
        answer = controller.Ask(unit, line);
    }
    return answer;
}

TEST(PelkoHostSystemStmTest, TheSystemStateMachinesRunStartsAbortsAndTheRemoteLineOfTheModuleCore)
{
    TestFolder root("PelkoHostSystemStm");
    RunningHost host(root, 62);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    TraceTheFirstCore(program);
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(0, unit);

    // Before start-up is done: an analysis in start-up, no error, not ready. Two status questions from
    // two units, the second sent before the first is answered, are both answered in order.
    const std::string startupNames = "RA 00000 STAT \"PRERUN, NoDef, NO_ERROR, NOT_READY, NO_TEST\"";
    EXPECT_EQ("RA 00000 ACT:STAT 0,3,0,1,0", controller.Ask(unit, "ACT:STAT?"));
    const uint16_t second = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(0, second);
    controller.Send(TavokGrant(unit) + TavokUnit(unit, "STAT?") + TavokGrant(second) + TavokUnit(second, "STAT?"));
    EXPECT_EQ(TavokUnit(unit, startupNames), controller.Answer());
    EXPECT_EQ(TavokUnit(second, startupNames), controller.Answer());

    // The module's other core joins the handshake once the bus has found it.
    ASSERT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", IDLE_WITH_BOTH_CORES).rfind(IDLE_WITH_BOTH_CORES, 0));
    const struct
    {
        const char* line;
        const char* answer;
    } started[] = {
        {"~TRIG 4", "RA 00000 ~TRIG 4"},
        {"ACT:STAT?", "RA 00000 ACT:STAT 0,0,0,0,0"},
        {"STAT?", "RA 00000 STAT \"PRERUN, NO_ANALYSIS, NO_ERROR, READY, NO_TEST\""},
        {"~RDY?", "RA 00000 ~rdy \"ready\""},
    };
    for (const auto& row : started)
        EXPECT_EQ(row.answer, controller.Ask(unit, row.line)) << row.line;
    EXPECT_TRUE(WaitForTrace(program, "STM LED: LEDYellow (", 0));

    // A single start runs the whole handshake of both cores back to Idle, without a main list.
    size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 STRS ", controller.Ask(unit, "STRS"));
    EXPECT_TRUE(WaitForTrace(program, "STM AnalysisMachine: Analysis (", from)) << program.ErrorOutput().substr(from);
    EXPECT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", IDLE_WITH_BOTH_CORES).rfind(IDLE_WITH_BOTH_CORES, 0));
    EXPECT_EQ(StatesEntered(program, "AnalysisMachine", from), (Strings{"AnalysisPending", "Analysis", "NoAnalysis"}));
    EXPECT_EQ(StatesEntered(program, "ErrorMachine", from), Strings{});
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("COMA- start", from));

    // With the remote line's start-request pulse a start only asks the line for a start request.
    from = program.ErrorOutput().size();
    for (const char* line : {"REMC 2", "STRT", "REMC -1"})
        EXPECT_EQ("RA 00000 " + std::string(line), controller.Ask(unit, line));
    EXPECT_TRUE(WaitForTrace(program, "STM Remc: StrqPulse (", from));
    EXPECT_NE(std::string::npos, program.ErrorOutput().find("QTNProcess: event 36 for QTNStartRequest", from));
    EXPECT_EQ(StatesEntered(program, "Remc", from), (Strings{"StrqPulse", "Auto"}));
    EXPECT_EQ(StatesEntered(program, "AnalysisMachine", from), Strings{});

    // A start runs the main list "-2", which the sequencer does not know: its error aborts the analysis
    // back to "NoAnalysis" and the error stays.
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 STRT", controller.Ask(unit, "STRT"));
    EXPECT_TRUE(WaitForTrace(program, "COMA- start of '-2' refused with 901", from));
    EXPECT_TRUE(WaitForTrace(program, "STM Abort: Abort (", from)) << program.ErrorOutput().substr(from);
    EXPECT_EQ(StatesEntered(program, "AnalysisMachine", from), (Strings{"AnalysisPending", "Analysis", "NoAnalysis"}));
    EXPECT_EQ(StatesEntered(program, "ErrorMachine", from), Strings{"Error"});
    EXPECT_EQ(StatesEntered(program, "Abort", from), (Strings{"Abort", "NoAbort"}));
    EXPECT_EQ("RA 00000 STAT \"PRERUN, NO_ANALYSIS, ERROR, READY, NO_TEST\"", controller.Ask(unit, "STAT?"));

    // Batch mode, the force-ready input and an abort while idle.
    from = program.ErrorOutput().size();
    for (const char* line : {"BAT 1", "BAT 0", "~TRIG 271", "~TRIG 270", "ABRT"})
        EXPECT_EQ("RA 00000 " + std::string(line), controller.Ask(unit, line));
    EXPECT_TRUE(WaitForTrace(program, "STM Abort: Abort (", from)) << program.ErrorOutput().substr(from);
    EXPECT_EQ(StatesEntered(program, "Batch", from), (Strings{"Batch", "NoBatch"}));
    EXPECT_EQ(StatesEntered(program, "RemForceReadyMachine", from), (Strings{"ForceReady", "RemNoForceReady"}));
    EXPECT_NE(std::string::npos, program.ErrorOutput().find("QTNProcess: event 32 for QTNReady", from));
    EXPECT_EQ(StatesEntered(program, "Abort", from), (Strings{"Abort", "NoAbort"}));

    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC"));
}
}  // namespace
