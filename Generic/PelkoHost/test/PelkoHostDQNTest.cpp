#include "CoreEventController.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <sys/wait.h>

// The remote-interface connector from outside: a controller on port 9100 reads and changes its mode
// through an input unit of the first module core and sees the mode's events and not-ready state on the
// event unit of that core.
namespace
{
// Bit 127 of the not-ready words, set or clear: a method requires a mode the connector is not in.
LineTest ModeNotReady(bool set)
{
    return [set](const std::string& line) {
        std::smatch parts;
        static const std::regex word("EV 10183, [0-9]+, (-?[0-9]+)");
        return std::regex_match(line, parts, word) && ((std::stoll(parts[1]) & 0x80000000LL) != 0) == set;
    };
}

TEST(PelkoHostDQNTest, TheConfiguredModeIsAnsweredAndAChangeIsWrittenToTheHardwareAndReported)
{
    TestFolder root("PelkoHostDQNMode");
    RunningHost host(root, 104);
    ASSERT_TRUE(host.Ready());
    const std::map<std::string, int> processes = host.ProcessCounts();
    EXPECT_EQ(1u, processes.count("DQNProcess"));
    EXPECT_EQ(1u, processes.count("DQNDebugClient"));
    EXPECT_EQ(std::string::npos, host.Program().ErrorOutput().find("DQNProcess not available"));
    CoreEventController controller(host);
    // 131132 is the connector's mode register.
    controller.Expect({
        {"ACT:DQN:MODE?", "RA 00000 ACT:DQN:MODE \"QTN\""},
        {"DQN:CFG?", "RA 00000 DQN:CFG 1"},
        {"~FPGA? 131132", "RA 00000 ~FPGA 131132,1,\"0x00000002\""},
        {"DQN:CLASS?", "RA 00000 DQN:CLASS 0"},
    });
    EXPECT_EQ("RA 00000 DQN:CFG 0", controller.Ask("DQN:CFG 0", Matches("EV 11110, [0-9]+.*")));
    controller.Expect({
        {"ACT:DQN:MODE?", "RA 00000 ACT:DQN:MODE \"GPIO\""},
        {"~FPGA? 131132", "RA 00000 ~FPGA 131132,1,\"0x00000001\""},
    });
    EXPECT_EQ("RA 00000 DQN:CFG 1", controller.Ask("DQN:CFG 1", Matches("EV 11110, [0-9]+.*")));
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}

TEST(PelkoHostDQNTest, ARequiredModeMakesTheModuleNotReadyUntilTheConnectorIsInItAndAnUnknownNameIsRefused)
{
    TestFolder root("PelkoHostDQNRequired");
    RunningHost host(root, 105);
    ASSERT_TRUE(host.Ready());
    CoreEventController controller(host);
    controller.Expect({
        {"DQN:MODE \"Device\"", "RE 00502 DQN:MODE \"Device\""},
        {"DQN:MODE \"Bogus\"", "RE 00502 DQN:MODE \"Bogus\""},
        {"DQN:MODE?", "RA 00000 DQN:MODE \"\""},
        {"DQN:MODE \"QTN\"", "RA 00000 DQN:MODE \"QTN\""},
    });
    EXPECT_EQ("RA 00000 DQN:MODE \"GPIO\"", controller.Ask("DQN:MODE \"GPIO\"", ModeNotReady(true)));
    EXPECT_EQ("RA 00000 DQN:CFG 0", controller.Ask("DQN:CFG 0", ModeNotReady(false)));
    EXPECT_EQ("RA 00000 DQN:MODE \"Remote\"", controller.Ask("DQN:MODE \"Remote\"", ModeNotReady(true)));
    EXPECT_EQ("RA 00000 DQN:MODE \"\"", controller.Ask("DQN:MODE \"\"", ModeNotReady(false)));
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}
// The outputs start high; a setting writes its bit of the output level register (131188) and is
// answered as the actual level. The line also takes every new value as the time table hands it on after
// the answer, so a setting's value may still reach it after the next setting was answered: the register
// is read until it holds the last one.
TEST(PelkoHostDQNTest, AnOutputSettingWritesItsLineAndIsAnsweredAsTheActualLevel)
{
    TestFolder root("PelkoHostDQNOutputs");
    RunningHost host(root, 106);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
                                       {"GPO3?", "RA 00000 GPO3 1"},
                                       {"ACT:GPO3?", "RA 00000 ACT:GPO3 1"},
                                       {"GPO3 0", "RA 00000 GPO3 0"},
                                       {"GPO7 0", "RA 00000 GPO7 0"},
                                       {"ACT:GPO3?", "RA 00000 ACT:GPO3 0"},
                                       {"GPO3?", "RA 00000 GPO3 0"},
                                       {"~FPGA? 131188", "RA 00000 ~FPGA 131188,1,\"0x00000000\""},
                                       {"GPO3 1", "RA 00000 GPO3 1"},
                                   });
    const std::string set = "RA 00000 ~FPGA 131188,1,\"0x00000008\"";
    EXPECT_EQ(set, AskUntil(controller, host.Program(), unit, "~FPGA? 131188", set));
    controller.ExpectAnswers(unit, {{"ACT:GPO3?", "RA 00000 ACT:GPO3 1"}, {"ACT:GPO0?", "RA 00000 ACT:GPO0 1"}});
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}

constexpr char TAG_WRITE[] = "DQN:~TAG 2,\"P5101K\",\"4711\",\"cfg\"";
constexpr char TAG_WRITTEN[] = "RA 00000 DQN:~TAG 2,\"P5101K\",\"4711\",\"cfg\"";

// Gives the connector tag's write until the tag takes it; meanwhile the tag may refuse it only as not
// active (611) or not read yet (610).
bool WriteTheTagOnceItIsReady(HostController& controller, uint16_t unit)
{
    static const std::regex refused("RE 0061[01] DQN:~TAG 2,\"P5101K\",\"4711\",\"cfg\"");
    return WaitUntil([&] {
        const std::string answer = controller.Ask(unit, TAG_WRITE);
        EXPECT_TRUE(answer == TAG_WRITTEN || std::regex_match(answer, refused)) << answer;
        return answer == TAG_WRITTEN;
    });
}

// The connector's tag keeps the class, part number, serial number and configuration written to it. The
// connector process activates its tag on its first tick after the start-up, and the tag is ready once it
// has been read; what the tag refuses, the commands answer with its result. A tag deactivated from
// outside refuses both as not active until a write has the process activate it again on its next tick
// (a deactivation may meet the activation that the last write asked for: it is repeated until the tag
// refuses).
TEST(PelkoHostDQNTest, TheConnectorTagIsWrittenAndReadBack)
{
    TestFolder root("PelkoHostDQNTag");
    RunningHost host(root, 109);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    EXPECT_TRUE(WriteTheTagOnceItIsReady(controller, unit));
    controller.ExpectAnswers(unit, {{"DQN:~TAG?", TAG_WRITTEN}});
    const auto refusedWhenDeactivated = [&](const std::string& line, const std::string& refusal) {
        return WaitUntil([&] {
            EXPECT_EQ("RA 00000 TAG:DEACT \"DQN\"", controller.Ask(unit, "TAG:DEACT \"DQN\""));
            return controller.Ask(unit, line) == refusal;
        });
    };
    EXPECT_TRUE(refusedWhenDeactivated("DQN:~TAG?", "RE 00611 DQN:~TAG 255,\"\",\"\",\"\""));
    EXPECT_TRUE(refusedWhenDeactivated(TAG_WRITE, "RE 00611 DQN:~TAG 2,\"P5101K\",\"4711\",\"cfg\""));
    EXPECT_TRUE(WriteTheTagOnceItIsReady(controller, unit));
    controller.ExpectAnswers(unit, {{"DQN:~TAG?", TAG_WRITTEN}});
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}

// A pulse shows its level as the output's actual level until the simulated logic reports it finished
// through the connector's interrupt.
TEST(PelkoHostDQNTest, APulseEndsWhenTheSimulatedLogicReportsItFinished)
{
    TestFolder root("PelkoHostDQNPulse");
    RunningHost host(root, 108);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
                                       {"GPO2:PULS 0,5.000", "RA 00000 GPO2:PULS 0,5.000"},
                                       {"ACT:GPO2?", "RA 00000 ACT:GPO2 0"},
                                       // 131152 + 4 n is output n's pulse duration, 131196 the pulse interrupts.
                                       {"~FPGA? 131160", "RA 00000 ~FPGA 131160,1,\"0x00001388\""},
                                       {"~FPGA? 131196", "RA 00000 ~FPGA 131196,1,\"0x00000004\""},
                                       {"GPO5:PULS 0,0.050", "RA 00000 GPO5:PULS 0,0.050"},
                                   });
    EXPECT_EQ("RA 00000 ACT:GPO5 1", AskUntil(controller, host.Program(), unit, "ACT:GPO5?", "RA 00000 ACT:GPO5 1"));
    EXPECT_EQ("RA 00000 ACT:GPO2 1", AskUntil(controller, host.Program(), unit, "ACT:GPO2?", "RA 00000 ACT:GPO2 1"));
    controller.ExpectAnswers(unit, {{"~FPGA? 131196", "RA 00000 ~FPGA 131196,1,\"0x00000000\""}});
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}

// The shell functions answer with forced lines; the slave report keeps its last pair for the removal.
TEST(PelkoHostDQNTest, TheShellFunctionsReportToTheCoreManagementAndTheConnectorProcess)
{
    TestFolder root("PelkoHostDQNShell");
    RunningHost host(root, 107);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    const struct
    {
        const char* call;
        const char* text;
    } calls[] = {
        {"call DQNSignalSlave()", "DQNSignalSlave: error:typeStr not specified"},
        {"call DQNSignalSlave(\"P5107K\")", "DQNSignalSlave: error:serNoStr not specified"},
        {"call DQNSignalSlave(\"P5107K\", \"4711\")", "DQNSignalSlave: sent info to CoreManagement"},
        {"call DQNSignalSlave()", "DQNSignalSlave: sent remove-info to CoreManagement"},
        {"call DQNOvercurrent24V()", "DQNOvercurrent24V, generating 24V overcurrent error."},
    };
    for (const auto& each : calls)
    {
        SCOPED_TRACE(each.call);
        const size_t from = program.ErrorOutput().size();
        program.Type(each.call);
        EXPECT_TRUE(program.WaitForErrorText(each.text)) << program.ErrorOutput().substr(from);
        EXPECT_NE(std::string::npos, program.ErrorOutput().find(each.text, from));
    }
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
}
}  // namespace

namespace
{
// The input lines from outside: a controller writes the simulated input-level (131148) and edge-flag
// (131144) registers as the connector's lines would and watches the edge interrupt enables (131140).
TEST(PelkoHostDQNTest, AnInputLineAnswersItsLevelAndReportsAPlayedEdgeAsAnEvent)
{
    TestFolder root("PelkoHostDQNInputs");
    RunningHost host(root, 126);
    ASSERT_TRUE(host.Ready());
    CoreEventController controller(host);
    controller.Expect({
        {"ACT:GPI3?", "RA 00000 ACT:GPI3 0"},
        {"~FPGA 131148,8", "RA 00000 ~FPGA 131148,8"},
        {"ACT:GPI3?", "RA 00000 ACT:GPI3 1"},
        {"GPI3:EVNT?", "RA 00000 GPI3:EVNT 0"},
        {"~FPGA? 131140", "RA 00000 ~FPGA 131140,1,\"0x00000000\""},
        {"GPI3:EVNT 1", "RA 00000 GPI3:EVNT 1"},
        {"GPI3:EVNT?", "RA 00000 GPI3:EVNT 1"},
        // Falling edge of line 3 is bit 3, the rising edge bit 11.
        {"~FPGA? 131140", "RA 00000 ~FPGA 131140,1,\"0x00000808\""},
    });
    EXPECT_EQ("RA 00000 ~FPGA 131144,2048", controller.Ask("~FPGA 131144,2048", Matches("EV 11100, .*, 3")));
    EXPECT_EQ("RA 00000 ~FPGA 131144,8", controller.Ask("~FPGA 131144,8", Matches("EV 11101, .*, 3")));
    // The handler takes the played edges off the register after it has reported them.
    EXPECT_TRUE(WaitUntil([&] {
        return controller.Ask("~FPGA? 131144", nullptr) == "RA 00000 ~FPGA 131144,1,\"0x00000000\"";
    }));
    controller.Expect({
        {"GPI3:EVNT 0", "RA 00000 GPI3:EVNT 0"},
        {"~FPGA? 131140", "RA 00000 ~FPGA 131140,1,\"0x00000000\""},
    });
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}

// A wait keeps edge reporting on and answers its remaining time until an edge or a level ends it, or its
// time runs out with error 62.
TEST(PelkoHostDQNTest, AWaitEndsOnItsEdgeOrLevelAndTimesOutWithAnError)
{
    TestFolder root("PelkoHostDQNWaits");
    RunningHost host(root, 127);
    ASSERT_TRUE(host.Ready());
    CoreEventController controller(host);
    controller.Expect({
        {"ACT:GPI5:WR?", "RA 00000 ACT:GPI5:WR -1.00"},
        {"GPI5:WR 0.00", "RA 00000 GPI5:WR 0.00"},
        {"GPI5:WH 90.00", "RA 00000 GPI5:WH 90.00"},
        {"ACT:GPI5:WR?", "RA 00000 ACT:GPI5:WR -1.00"},
        {"~FPGA? 131140", "RA 00000 ~FPGA 131140,1,\"0x00002020\""},
    });
    const std::string remaining = controller.Ask("ACT:GPI5:WH?", nullptr);
    EXPECT_TRUE(remaining == "RA 00000 ACT:GPI5:WH 90.00" || remaining == "RA 00000 ACT:GPI5:WH 89.99") << remaining;
    // A rising edge of line 5 (bit 13) ends both waits, and reporting goes off with them.
    controller.Expect({
        {"~FPGA 131144,8192", "RA 00000 ~FPGA 131144,8192"},
    });
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask("~FPGA? 131140", nullptr) == "RA 00000 ~FPGA 131140,1,\"0x00000000\""; }));
    controller.Expect({
        {"ACT:GPI5:WH?", "RA 00000 ACT:GPI5:WH -1.00"},
        {"GPI5:WL 0.00", "RA 00000 GPI5:WL 0.00"},
        // The line is low: the level query ends the low wait.
        {"ACT:GPI5?", "RA 00000 ACT:GPI5 0"},
        {"~FPGA? 131140", "RA 00000 ~FPGA 131140,1,\"0x00000000\""},
    });
    // 0.01 minutes are six ticks.
    EXPECT_EQ("RA 00000 GPI5:WF 0.01", controller.Ask("GPI5:WF 0.01", Matches("EE 00062, .*")));
    controller.Expect({
        {"ACT:GPI5:WF?", "RA 00000 ACT:GPI5:WF -1.00"},
        {"~FPGA? 131140", "RA 00000 ~FPGA 131140,1,\"0x00000000\""},
    });
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}
}  // namespace

namespace
{
// The run pulse takes an output line 0 to 7 or none; this module has no contacts to pulse.
TEST(PelkoHostDQNTest, TheRunPulseSettingIsCheckedAgainstTheLinesOfTheModule)
{
    TestFolder root("PelkoHostDQNRunPulse");
    RunningHost host(root, 130);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
                                       {"RUPA?", "RA 00000 RUPA 0,0,1.000"},
                                       {"RUPA 2,3,0.500", "RA 00000 RUPA 2,3,0.500"},
                                       {"RUPA 2,8,0.500", "RE 00502 RUPA 2,8,0.500"},
                                       {"RUPA 1,0,1.000", "RE 00502 RUPA 1,0,1.000"},
                                       {"RUPA?", "RA 00000 RUPA 2,3,0.500"},
                                       {"RUPA 0,8,1.000", "RA 00000 RUPA 0,8,1.000"},
                                       {"GP3:METH 0", "RA 00000 GP3:METH 0"},
                                       {"GP3:METH?", "RA 00000 GP3:METH 0"},
                                       {"ACT:GPIO:LCKR?", "RA 00000 ACT:GPIO:LCKR \"\""},
                                   });
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}
}  // namespace

namespace
{
// The supply control register of the connector (0x40020040): bit 0 is the 5 V output, bit 2 the 24 V one.
constexpr char SUPPLY_QUERY[] = "~FPGA? 131136";

// The module's trace lines of the connector come on the first dynamic core's block (4).
void TraceSupplies(ChildProcess& program)
{
    program.Type("bshell 4");
    program.Type("ton");
    program.Type("set DQNVoltage stream");
    ASSERT_TRUE(TraceSettingsInForce(program, "DQNVoltage"));
}

// Asks line until the answer is wanted, within the bound of WaitUntil.
bool AnswersEventually(CoreEventController& controller, const std::string& line, const std::string& wanted)
{
    return WaitUntil([&] { return controller.Ask(line, nullptr) == wanted; });
}

// The settings switch an output with their first value only, which the start-up brings; later ones wait
// for the next mode change. The commands switch at once; the actual queries follow the outputs.
TEST(PelkoHostDQNTest, TheSupplyOutputsSwitchByTheFirstSettingByCommandAndByMode)
{
    TestFolder root("PelkoHostDQNSupplies");
    RunningHost host(root, 151);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    TraceSupplies(program);
    CoreEventController controller(host);
    // The defaults: 5 V on, 24 V off.
    EXPECT_TRUE(AnswersEventually(controller, "ACT:DQN:V5?", "RA 00000 ACT:DQN:V5 1"));
    controller.Expect({
        {"ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 0"},
        {SUPPLY_QUERY, "RA 00000 ~FPGA 131136,1,\"0x00000001\""},
        {"DQN:ON24 1", "RA 00000 DQN:ON24 1"},
        {"DQN:ON24?", "RA 00000 DQN:ON24 1"},
        {"ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 0"},
        {SUPPLY_QUERY, "RA 00000 ~FPGA 131136,1,\"0x00000001\""},
        {"DQN:V5 0", "RA 00000 DQN:V5 0"},
        {SUPPLY_QUERY, "RA 00000 ~FPGA 131136,1,\"0x00000000\""},
    });
    EXPECT_TRUE(AnswersEventually(controller, "ACT:DQN:V5?", "RA 00000 ACT:DQN:V5 0"));
    // The switch-on by command is the process's own: the 24 V routine does not report it again.
    controller.Expect({{"DQN:V24 1", "RA 00000 DQN:V24 1"}});
    EXPECT_TRUE(program.WaitForErrorText("DQNVoltage, 24V switched on by command")) << program.ErrorOutput();
    EXPECT_TRUE(AnswersEventually(controller, "ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 1"));
    controller.Expect({{"DQN:V24 0", "RA 00000 DQN:V24 0"}});
    EXPECT_TRUE(AnswersEventually(controller, "ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 0"));
    // A mode change switches both outputs to their settings.
    EXPECT_EQ("RA 00000 DQN:CFG 0", controller.Ask("DQN:CFG 0", Matches("EV 11110, [0-9]+.*")));
    EXPECT_TRUE(program.WaitForErrorText("DQNVoltage, 24V switched on by mode")) << program.ErrorOutput();
    EXPECT_TRUE(AnswersEventually(controller, "ACT:DQN:V5?", "RA 00000 ACT:DQN:V5 1"));
    EXPECT_TRUE(AnswersEventually(controller, "ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 1"));
    controller.Expect({{"DQN:V24 0", "RA 00000 DQN:V24 0"}});
    EXPECT_TRUE(AnswersEventually(controller, "ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 0"));
    controller.Expect({{SUPPLY_QUERY, "RA 00000 ~FPGA 131136,1,\"0x00000001\""}});
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("24V switched on by slave")) << program.ErrorOutput();
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
}

// The shell's overcurrent test switches the 24 V output off and reports error 11121 with number 0.
TEST(PelkoHostDQNTest, TheOvercurrentTestSwitchesThe24VOutputOffAndReportsItsError)
{
    TestFolder root("PelkoHostDQNOvercurrent");
    RunningHost host(root, 152);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    TraceSupplies(program);
    CoreEventController controller(host);
    controller.Expect({{"DQN:V24 1", "RA 00000 DQN:V24 1"}});
    EXPECT_TRUE(AnswersEventually(controller, "ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 1"));
    program.Type("call DQNOvercurrent24V()");
    EXPECT_EQ("RA 00000 ACT:DQN:V5 1", controller.Ask("ACT:DQN:V5?", Matches("EE 11121.*")));
    EXPECT_TRUE(program.WaitForErrorText("DQNVoltage, 24V overcurrent, error: 0")) << program.ErrorOutput();
    EXPECT_TRUE(AnswersEventually(controller, "ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 0"));
    controller.Expect({{SUPPLY_QUERY, "RA 00000 ~FPGA 131136,1,\"0x00000001\""}});
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
}
}  // namespace
