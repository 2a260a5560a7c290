#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

// A controller on port 9100 asks the module core's misc main for readiness, status and its records'
// sources, as an instrument-control program does.
namespace
{
TEST(PelkoHostMiscMainTest, AControllerAsksTheModuleCoreForReadinessStatusAndProgramSelectors)
{
    TestFolder root("PelkoHostMiscMain");
    RunningHost host(root, 60);
    ASSERT_TRUE(host.Ready());
    const std::map<std::string, int> processes = host.ProcessCounts();
    EXPECT_EQ(2, processes.count("DynamicMiscMain") != 0 ? processes.at("DynamicMiscMain") : 0)
        << "one in each module core";
    EXPECT_LE(2, processes.count("WaitF") != 0 ? processes.at("WaitF") : 0);

    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
        {"ACT:CRDY?", "RA 00000 ACT:CRDY 1"},
        {"CRDY 0", "RA 00000 CRDY 0"},
        {"CRDY?", "RA 00000 CRDY 0"},
        {"ACT:CRDY?", "RA 00000 ACT:CRDY 0"},
        {"CRDY 1", "RA 00000 CRDY 1"},
        {"ACT:CRDY?", "RA 00000 ACT:CRDY 1"},
        {"WCTR 0.5", "RA 00000 WCTR 0.50"},
        {"INPR 5", "RA 00000 INPR 5"},
        {"INPR?", "RA 00000 INPR 5"},
        {"INPR -3", "RA 00000 INPR -3"},
        {"INPR?", "RA 00000 INPR -600"},
        {"~TESTMODE?", "RA 00000 ~TESTMODE 0,0"},
        {"ACT:BTMP?", "RA 00000 ACT:BTMP 24.7"},
        {"~WEBS:ENABLE 1", "RA 00000 ~WEBS:ENABLE 1"},
    });
    // The names follow the event controller's machines.
    const std::string status = controller.Ask(unit, "STAT?");
    EXPECT_TRUE(std::regex_match(status, std::regex("RA 00000 STAT \"[A-Za-z_]+(, [A-Za-z_]+){4}\""))) << status;
    const std::string filters = controller.Ask(unit, "~srdy?");
    EXPECT_TRUE(std::regex_match(filters, std::regex("RA 00000 ~srdy \"[A-Za-z,]+\""))) << filters;
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}

// "INPR" points the sequencer's pre-run selector "-600" at the chosen list, so that starting "-600"
// runs it; a value of 0 or less, and the end of an analysis, point the selector back at its own name,
// which names no list.
TEST(PelkoHostMiscMainTest, APreRunProgramPointsTheSequencersSelectorAtItsList)
{
    TestFolder root("PelkoHostProgramSelectors");
    RunningHost host(root, 185);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    ASSERT_TRUE(MakeTheRobotReady(controller, unit));
    controller.ExpectAnswers(unit, {
        {"COSY:NEW 5,1,'prerun'", "RA 00000 COSY:NEW 5,1,\"prerun\""},
        {"COSY:IPAR 5,'~FORCE:REPLY \"RA\",0'", "RA 00000 COSY:IPAR 5,'~FORCE:REPLY \"RA\",0'"},
        {"COSY:ISEQ 5,'~FORCE:REPLY \"RA\",0'", "RA 00000 COSY:ISEQ 5,'~FORCE:REPLY \"RA\",0'"},
        {"COSY:STRT -600", "RE 00901 COSY:STRT -600"},
        {"INPR 5", "RA 00000 INPR 5"},
        {"COSY:STRT -600", "RA 00000 COSY:STRT -600"},
    });
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask(unit, "COSY:STAT?") == RunningHost::FirstCoreSequencerStat(0); }));
    controller.ExpectAnswers(unit, {
        {"INPR 0", "RA 00000 INPR 0"},
        {"COSY:STRT -600", "RE 00901 COSY:STRT -600"},
        {"INPR 5", "RA 00000 INPR 5"},
    });

    // The end of an analysis puts the programs and their selectors back. The module's other core takes
    // part in the analysis once the bus has found it.
    const std::string idleWithBothCores = "RA 00000 ACT:~MOCA \"Idle\",0,2,";
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask(unit, "ACT:~MOCA?").rfind(idleWithBothCores, 0) == 0; }));
    const uint16_t second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    ASSERT_TRUE(EndTheStartUpOfBothCores(controller, unit, second));
    // The core that starts the analysis runs its main list: an empty one of its own.
    controller.ExpectAnswers(unit, {{"COSY:NEW 7", "RA 00000 COSY:NEW 7"}, {"STRS 7", "RA 00000 STRS 7"}});
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask(unit, "INPR?") == "RA 00000 INPR -600"; }));
    controller.ExpectAnswers(unit, {{"COSY:STRT -600", "RE 00901 COSY:STRT -600"}});
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The static misc main's records on FLASH are there again after a restart: the identity change is
// recorded once. (Its power-on records in non-volatile memory: PelkoHostNvramTest.)
TEST(PelkoHostMiscMainTest, TheMiscMainsKeptRecordsSurviveARestart)
{
    TestFolder root("PelkoHostKeptRecords");
    const std::string typeChanges = root.Path() + "/FLASH/StaticCore/Diag/Buf/FTCHG";
    for (int start = 0; start < 2; ++start)
    {
        RunningHost host(root, 190 + start);
        ASSERT_TRUE(host.Ready());
        const int exit = host.Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
        const std::string changes = FileText(typeChanges);
        EXPECT_TRUE(std::regex_match(changes, std::regex("[0-9]+, [A-Z0-9]+:[A-Z0-9]+\n"))) << start << changes;
    }
}
}  // namespace
