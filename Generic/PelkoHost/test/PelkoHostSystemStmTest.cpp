#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

// Whether holds() comes true within the trace wait, reading the programs' output meanwhile.
bool WaitForOutput(const std::vector<ChildProcess*>& programs, const std::function<bool()>& holds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TRACE_WAIT_MS);
    while (!holds())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        for (ChildProcess* program : programs)
            program->WaitForErrorText("\x01", 50);
    }
    return true;
}

// Whether the trace shows text after from (reading the program's output meanwhile).
bool WaitForTrace(ChildProcess& program, const std::string& text, size_t from)
{
    return WaitForOutput({&program}, [&] { return program.ErrorOutput().find(text, from) != std::string::npos; });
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

// Whether the machine entered exactly the states after from, in order, within the trace wait: the trace
// of a state change may come after the answers that show what it did.
::testing::AssertionResult EnteredStates(ChildProcess& program, const std::string& machine, size_t from,
                                         const Strings& states)
{
    if (WaitForOutput({&program}, [&] { return StatesEntered(program, machine, from) == states; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << machine << " entered "
                                         << ::testing::PrintToString(StatesEntered(program, machine, from));
}

// The main list of the tests' single starts: a wait of half a second.
constexpr const char* MAIN_LIST = "7";

void DefineTheMainList(HostController& controller, uint16_t unit)
{
    controller.ExpectAnswers(unit, {{"COSY:NEW 7", "RA 00000 COSY:NEW 7"}, {"COSY:WAIT 7,0.50", "RA 00000 COSY:WAIT 7,0.50"}});
}

// The entries of the handshake's state log "MOCA" of the core, oldest first, without their times.
Strings HandshakeLog(HostController& controller, uint16_t unit)
{
    const std::string log = controller.DiagBuffer(unit, "MOCA");
    const std::regex entry("\n[0-9]+, ([A-Z]+,[A-Za-z ]+,[A-Za-z]+)");
    Strings entries;
    for (std::sregex_iterator it(log.begin(), log.end(), entry), end; it != end; ++it)
        entries.insert(entries.begin(), (*it)[1]);
    return entries;
}

// The handshake's state log "MOCA" and channel log "CANA" and the module abort's record "ABRT" of both
// cores of each program, for the message of a failed handshake: together they show which core has not
// ended its own abort and which module's message a core still waits for.
std::string HandshakeLogs(const std::vector<HostController*>& controllers)
{
    std::string logs;
    for (HostController* controller : controllers)
        for (const char* type : {RunningHost::FIRST_CORE_TYPE, RunningHost::SECOND_CORE_TYPE})
        {
            const uint16_t unit = controller->OpenOnceKnown(type, "IN");
            if (unit == HostController::REFUSED)
                continue;
            for (const char* buffer : {"MOCA", "CANA", "ABRT"})
                logs += controller->DiagBuffer(unit, buffer);
        }
    return logs;
}

// Whether the entries follow each other in the log, others between them.
bool InOrder(const Strings& log, const Strings& entries)
{
    auto at = log.begin();
    for (const std::string& entry : entries)
    {
        at = std::find(at, log.end(), entry);
        if (at == log.end())
            return false;
        ++at;
    }
    return true;
}

// Tells the module core of the type that its start-up is done (trigger 4), which its module main will
// do once it exists: a core still in start-up takes part in no analysis.
void FinishStartUp(HostController& controller, const char* coreType)
{
    const uint16_t unit = controller.OpenOnceKnown(coreType, "IN");
    ASSERT_NE(HostController::REFUSED, unit) << coreType;
    EXPECT_EQ("RA 00000 ~TRIG 4", controller.Ask(unit, "~TRIG 4")) << coreType;
}

// Takes the simulated racks of drawers 2 and 3 off the fraction-collector core's bed, and with them the
// fraction collector's positions: a start there then finds no first position, takes the error and aborts.
void EmptyTheBed(HostController& controller, ChildProcess& program, uint16_t unit)
{
    for (const std::string drawer : {"2", "3"})
    {
        const std::string out = "~BED:SIM:DRAWER " + drawer + ",0,1,0";
        EXPECT_EQ("RA 00000 " + out, controller.Ask(unit, out));
        // The grid's answer comes after the job that told the collector.
        const std::string empty = "RA 00000 BED:CONFIG " + drawer + ",1,\"" + drawer + ",1,0,";
        EXPECT_EQ(0u, AskUntil(controller, program, unit, "BED:CONFIG? " + drawer + ",1", empty).rfind(empty, 0)) << drawer;
    }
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
    ASSERT_NE(HostController::REFUSED, unit);

    // Before start-up is done: an analysis in start-up, no error, not ready. Two status questions from
    // two units, the second sent before the first is answered, are both answered in order.
    const std::string startupNames = "RA 00000 STAT \"PRERUN, NoDef, NO_ERROR, NOT_READY, NO_TEST\"";
    EXPECT_EQ("RA 00000 ACT:STAT 0,3,0,1,0", controller.Ask(unit, "ACT:STAT?"));
    const uint16_t second = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    // Through SendUnit, which counts the module's grants: a unit sent past them would end the connection.
    controller.SendUnit(unit, "STAT?");
    controller.SendUnit(second, "STAT?");
    EXPECT_EQ(TavokUnit(unit, startupNames), controller.Answer());
    EXPECT_EQ(TavokUnit(second, startupNames), controller.Answer());

    // The module's other core joins the handshake once the bus has found it.
    ASSERT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", IDLE_WITH_BOTH_CORES).rfind(IDLE_WITH_BOTH_CORES, 0));
    ASSERT_TRUE(EndTheStartUpWithTheRobotReady(controller, unit));
    EmptyTheBed(controller, program, unit);
    const struct
    {
        const char* line;
        const char* answer;
    } started[] = {
        {"ACT:STAT?", "RA 00000 ACT:STAT 0,0,0,0,0"},
        {"STAT?", "RA 00000 STAT \"PRERUN, NO_ANALYSIS, NO_ERROR, READY, NO_TEST\""},
        {"~RDY?", "RA 00000 ~rdy \"ready\""},
    };
    for (const auto& row : started)
        EXPECT_EQ(row.answer, controller.Ask(unit, row.line)) << row.line;
    FinishStartUp(controller, RunningHost::SECOND_CORE_TYPE);
    EXPECT_TRUE(WaitForTrace(program, "STM LED: LEDYellow (", 0));

    // A single start runs the whole handshake of both cores back to Idle, with the main list of the
    // core that starts it.
    DefineTheMainList(controller, unit);
    size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 STRS " + std::string(MAIN_LIST), controller.Ask(unit, std::string("STRS ") + MAIN_LIST));
    EXPECT_TRUE(WaitForTrace(program, "STM AnalysisMachine: Analysis (", from)) << program.ErrorOutput().substr(from);
    EXPECT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", IDLE_WITH_BOTH_CORES).rfind(IDLE_WITH_BOTH_CORES, 0));
    EXPECT_TRUE(EnteredStates(program, "AnalysisMachine", from, {"AnalysisPending", "Analysis", "NoAnalysis"}));
    EXPECT_TRUE(EnteredStates(program, "ErrorMachine", from, {}));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("COMA- start", from));

    // With the remote line's start-request pulse a start only asks the line for a start request. The
    // module's sampler core, whose "REMC -1" starts the sequencer from the line, takes the request as a
    // start: this core joins it with its main list "-2". Its fraction collector prepares the first
    // position, finds none on the bed whose racks are out, takes the error, and its abort takes
    // the analysis back to "NoAnalysis". The fraction collector's module takes no pulses from the line:
    // its rule answers "REMC -1" with "REMC 0", at once and again when the abort restores the setting.
    from = program.ErrorOutput().size();
    for (const char* line : {"REMC 2", "STRT", "REMC -1"})
        EXPECT_EQ("RA 00000 " + std::string(line), controller.Ask(unit, line));
    EXPECT_TRUE(WaitForTrace(program, "STM Remc: StrqPulse (", from));
    EXPECT_NE(std::string::npos, program.ErrorOutput().find("QTNProcess: event 36 for QTNStartRequest", from));
    EXPECT_TRUE(EnteredStates(program, "AnalysisMachine", from, {"AnalysisPending", "Analysis", "NoAnalysis"}));
    EXPECT_TRUE(EnteredStates(program, "ErrorMachine", from, {"Error"}));
    EXPECT_TRUE(EnteredStates(program, "Abort", from, {"Abort", "NoAbort"}));
    EXPECT_TRUE(EnteredStates(program, "Remc", from, {"StrqPulse", "Auto", "NoPulses", "Auto", "NoPulses"}));
    const std::string noPosition = "EE 04958 EE_FC_NO_VALID_NEXT_POSITION";
    EXPECT_NE(std::string::npos, controller.Ask(unit, "~ERR?").find(noPosition));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("COMA- start", from));

    // A start runs the main list "-2" in both cores: the sampler core's sequencer runs it, this core's
    // fraction collector again finds no first position and takes the error, and its abort ends the
    // analysis of both; the sampler core stays without error.
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 STRT", controller.Ask(unit, "STRT"));
    EXPECT_TRUE(EnteredStates(program, "AnalysisMachine", from, {"AnalysisPending", "Analysis", "NoAnalysis"}));
    EXPECT_TRUE(EnteredStates(program, "ErrorMachine", from, {"NoError", "Error"}));
    EXPECT_TRUE(EnteredStates(program, "Abort", from, {"Abort", "NoAbort"}));
    const uint16_t secondUnit = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, secondUnit);
    EXPECT_EQ("RA 00000 STAT \"PRERUN, NO_ANALYSIS, ERROR, READY, NO_TEST\"", controller.Ask(unit, "STAT?"));
    EXPECT_EQ("RA 00000 STAT \"PRERUN, NO_ANALYSIS, NO_ERROR, READY, NO_TEST\"", controller.Ask(secondUnit, "STAT?"));
    // Each core's part of the two handshakes: the sampler core started the first from the line and took
    // the second's request, and both times its main list started; this core took the first's request and
    // started the second, and both times its main list ran, its preparation failed and it aborted.
    const Strings sampler = HandshakeLog(controller, secondUnit);
    EXPECT_TRUE(InOrder(sampler, {"IEV,Idle,Start", "IEV,Ana ,CosyStart", "CAS,Ana ,Abrt", "IEV,PStr,Accept",
                                  "IEV,Ana ,CosyStart"}))
        << ::testing::PrintToString(sampler);
    const Strings starting = HandshakeLog(controller, unit);
    EXPECT_TRUE(InOrder(starting, {"IEV,PStr,Accept", "IEV,Ana ,CosyStart", "IEV,Ana ,Abort", "IEV,Idle,Start",
                                   "IEV,Ana ,CosyStart", "IEV,Ana ,Abort"}))
        << ::testing::PrintToString(starting);

    // Batch mode, the force-ready input and an abort while idle.
    from = program.ErrorOutput().size();
    for (const char* line : {"BAT 1", "BAT 0", "~TRIG 271", "~TRIG 270", "ABRT"})
        EXPECT_EQ("RA 00000 " + std::string(line), controller.Ask(unit, line));
    EXPECT_TRUE(WaitForTrace(program, "STM Abort: Abort (", from)) << program.ErrorOutput().substr(from);
    EXPECT_TRUE(EnteredStates(program, "Batch", from, {"Batch", "NoBatch"}));
    EXPECT_TRUE(EnteredStates(program, "RemForceReadyMachine", from, {"ForceReady", "RemNoForceReady"}));
    EXPECT_NE(std::string::npos, program.ErrorOutput().find("QTNProcess: event 32 for QTNReady", from));
    EXPECT_TRUE(EnteredStates(program, "Abort", from, {"Abort", "NoAbort"}));

    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC"));
}

// "STRS n" runs the main list n on the core that starts the analysis; the module's other core, which takes
// the single start's request, runs the analysis as single, without a main list of its own.
TEST(PelkoHostSystemStmTest, ASingleStartRunsTheMainListOfTheStartingCoreAndTheOtherCoreRunsItSingle)
{
    TestFolder root("PelkoHostSystemStmSingle");
    RunningHost host(root, 223);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    TraceTheFirstCore(program);
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    ASSERT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", IDLE_WITH_BOTH_CORES).rfind(IDLE_WITH_BOTH_CORES, 0));
    ASSERT_TRUE(EndTheStartUpWithTheRobotReady(controller, unit));
    FinishStartUp(controller, RunningHost::SECOND_CORE_TYPE);
    EXPECT_TRUE(WaitForTrace(program, "STM LED: LEDYellow (", 0));
    const uint16_t second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);

    DefineTheMainList(controller, unit);
    const size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 STRS " + std::string(MAIN_LIST), controller.Ask(unit, std::string("STRS ") + MAIN_LIST));
    EXPECT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", IDLE_WITH_BOTH_CORES).rfind(IDLE_WITH_BOTH_CORES, 0));
    EXPECT_TRUE(EnteredStates(program, "AnalysisMachine", from, {"AnalysisPending", "Analysis", "NoAnalysis"}));
    EXPECT_TRUE(EnteredStates(program, "ErrorMachine", from, {}));

    // The list ran to its end on the starting core ("CosyEnd" follows only a list that ended well).
    const Strings starting = HandshakeLog(controller, unit);
    EXPECT_TRUE(InOrder(starting, {"IEV,Idle,StartS", "IEV,Ana ,AnaBegin", "IEV,Ana ,CosyStart", "IEV,Ana ,CosyEnd",
                                   "IEV,PEnd,AnaDone", "CAS,PEnd,Idle"}))
        << ::testing::PrintToString(starting);
    const Strings taking = HandshakeLog(controller, second);
    EXPECT_TRUE(InOrder(taking, {"IEV,Ana ,AnaSBegin", "IEV,Ana ,CosyEnd", "CAS,PEnd,Idle"}))
        << ::testing::PrintToString(taking);
    EXPECT_EQ(taking.end(), std::find(taking.begin(), taking.end(), "IEV,Ana ,CosyStart"));

    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC"));
}

// A core whose start-up is not done takes part in no analysis: a start of the other core, single or not,
// is refused by it with an abort, and both cores are back in Idle, ready for the next start once the
// start-up is done.
TEST(PelkoHostSystemStmTest, AStartWhileTheOtherCoreIsStillStartingUpEndsInIdleInBothCores)
{
    TestFolder root("PelkoHostSystemStmStartUp");
    RunningHost host(root, 236);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    ASSERT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", IDLE_WITH_BOTH_CORES).rfind(IDLE_WITH_BOTH_CORES, 0));
    const uint16_t second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    ASSERT_TRUE(EndTheStartUpWithTheRobotReady(controller, unit));
    EmptyTheBed(controller, program, unit);
    const auto bothIdle = [&] {
        return AskUntil(controller, program, unit, "ACT:~MOCA?", IDLE_WITH_BOTH_CORES).rfind(IDLE_WITH_BOTH_CORES, 0) == 0 &&
               AskUntil(controller, program, second, "ACT:~MOCA?", IDLE_WITH_BOTH_CORES).rfind(IDLE_WITH_BOTH_CORES, 0) == 0;
    };
    for (const char* start : {"STRS", "STRT"})
    {
        SCOPED_TRACE(start);
        // Answered once the analysis is over.
        EXPECT_EQ(0u, controller.Ask(unit, start).rfind(std::string("RA 00000 ") + start, 0));
        EXPECT_TRUE(bothIdle());
    }
    EXPECT_EQ("RA 00000 ~TRIG 4", controller.Ask(second, "~TRIG 4"));
    DefineTheMainList(controller, unit);
    EXPECT_EQ("RA 00000 STRS " + std::string(MAIN_LIST), controller.Ask(unit, std::string("STRS ") + MAIN_LIST));
    EXPECT_TRUE(bothIdle());
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC"));
}

// Two simulators on one hub: an analysis started on one runs in all four module cores and ends only
// when every core has sent its message of each phase, none counted twice; so does an abort.
TEST(PelkoHostSystemStmTest, TwoSimulatorsOnOneHubRunAndAbortTheAnalysisTogether)
{
    constexpr const char* IDLE_WITH_FOUR_CORES = "RA 00000 ACT:~MOCA \"Idle\",0,4,";
    // Declared first, the hub ends after the simulators; a failure shows its lines.
    const OwnHub hub("TwoSimulators");
    TestFolder roots[2] = {TestFolder("PelkoHostTwoSimulators0"), TestFolder("PelkoHostTwoSimulators1")};
    std::unique_ptr<RunningHost> hosts[2];
    std::unique_ptr<HostController> controllers[2];
    uint16_t units[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        hosts[i] = std::make_unique<RunningHost>(roots[i], 180 + i, Strings{"/PIPE", hub.pipe},
                                                 "DEAAB0018" + std::to_string(i));
        ASSERT_TRUE(hosts[i]->Ready());
        TraceTheFirstCore(hosts[i]->Program());
        controllers[i] = std::make_unique<HostController>(*hosts[i]);
        units[i] = controllers[i]->Open(RunningHost::FIRST_CORE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, units[i]) << i;
    }
    const auto untilIdle = [&](int i) {
        return AskUntil(*controllers[i], hosts[i]->Program(), units[i], "ACT:~MOCA?", IDLE_WITH_FOUR_CORES);
    };
    size_t from[2] = {};
    const auto mark = [&] {
        for (int i = 0; i < 2; ++i)
            from[i] = hosts[i]->Program().ErrorOutput().size();
    };
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(0u, untilIdle(i).rfind(IDLE_WITH_FOUR_CORES, 0)) << i;
        ASSERT_TRUE(EndTheStartUpWithTheRobotReady(*controllers[i], units[i])) << i;
        EmptyTheBed(*controllers[i], hosts[i]->Program(), units[i]);
        FinishStartUp(*controllers[i], RunningHost::SECOND_CORE_TYPE);
        EXPECT_TRUE(WaitForTrace(hosts[i]->Program(), "STM ErrorMachine: ErrorStartUp (", 0)) << i;
    }

    // A single start on the first runs the whole handshake of all four cores back to Idle: the main list
    // on the core that starts it, the analysis as single on the other simulator's.
    DefineTheMainList(*controllers[0], units[0]);
    mark();
    EXPECT_EQ("RA 00000 STRS " + std::string(MAIN_LIST), controllers[0]->Ask(units[0], std::string("STRS ") + MAIN_LIST));
    for (int i = 0; i < 2; ++i)
    {
        ChildProcess& program = hosts[i]->Program();
        EXPECT_TRUE(WaitForTrace(program, "STM AnalysisMachine: Analysis (", from[i])) << i;
        EXPECT_EQ(0u, untilIdle(i).rfind(IDLE_WITH_FOUR_CORES, 0)) << i << program.ErrorOutput().substr(from[i]);
        EXPECT_TRUE(EnteredStates(program, "AnalysisMachine", from[i], {"AnalysisPending", "Analysis", "NoAnalysis"}))
            << i;
        EXPECT_TRUE(EnteredStates(program, "ErrorMachine", from[i], {})) << i;
    }
    EXPECT_TRUE(InOrder(HandshakeLog(*controllers[0], units[0]), {"IEV,Ana ,AnaBegin", "IEV,Ana ,CosyStart", "IEV,Ana ,CosyEnd"}));
    EXPECT_TRUE(InOrder(HandshakeLog(*controllers[1], units[1]), {"IEV,Ana ,AnaSBegin", "IEV,Ana ,CosyEnd"}));

    // A start on the second runs the main list "-2" in every core; a fraction-collector core finds no
    // first position on its bed, whose racks are out, and takes the error: the abort that follows
    // is decided by all four cores and ends in Idle everywhere.
    mark();
    EXPECT_EQ("RA 00000 STRT", controllers[1]->Ask(units[1], "STRT"));
    for (int i = 0; i < 2; ++i)
    {
        ChildProcess& program = hosts[i]->Program();
        EXPECT_TRUE(WaitForTrace(program, "STM Abort: Abort (", from[i])) << i << program.ErrorOutput().substr(from[i]);
        EXPECT_EQ(0u, untilIdle(i).rfind(IDLE_WITH_FOUR_CORES, 0)) << i << program.ErrorOutput().substr(from[i]);
        EXPECT_TRUE(EnteredStates(program, "AnalysisMachine", from[i], {"AnalysisPending", "Analysis", "NoAnalysis"}))
            << i;
        EXPECT_TRUE(EnteredStates(program, "Abort", from[i], {"Abort", "NoAbort"})) << i;
    }
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "the handshakes after the abort:\n" << HandshakeLogs({controllers[0].get(), controllers[1].get()});
    // The first error (no first position, or a refused list) shows in the status of each core that took
    // it; a core that the abort reached first shows none. Only the first cores are traced.
    const auto inError = [](HostController& controller, uint16_t unit) {
        return controller.Ask(unit, "STAT?").find(", ERROR, ") != std::string::npos;
    };
    int coresInError = 0;
    for (int i = 0; i < 2; ++i)
    {
        const uint16_t second = controllers[i]->OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, second) << i;
        coresInError += static_cast<int>(inError(*controllers[i], units[i])) + static_cast<int>(inError(*controllers[i], second));
    }
    EXPECT_LT(0, coresInError) << "the abort began with an error";

    for (int i = 0; i < 2; ++i)
    {
        const int exit = hosts[i]->Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << hosts[i]->Program().ErrorOutput();
        EXPECT_EQ(std::string::npos, hosts[i]->Program().ErrorOutput().find("PANIC")) << i;
    }
}
}  // namespace
