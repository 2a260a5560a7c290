#include "RunningHost.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// The parameter handler of the whole program from outside: a controller on port 9100 sets and reads
// parameters of the first module core through its input unit; a value a host set is kept in the
// core's NV memory across a restart of the program on the same root folder.
namespace
{
constexpr unsigned ADDRESS = 61;
constexpr unsigned MISC_MAIN_ADDRESS = 183;
constexpr unsigned MAIN_LIST_ADDRESS = 184;

// A bus pipe of this test's own: no other instance of the program, with the same serial number,
// shares the bus with it.
std::vector<std::string> OwnBus(const std::string& name = "Parameters")
{
    return {"/PIPE", name + "-" + std::to_string(getpid())};
}

// Opens an input unit of the first module core and asks it the lines.
void AskAll(RunningHost& host, std::initializer_list<HostController::Exchange> exchanges)
{
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, exchanges);
}

TEST(PelkoHostParameterTest, AHostSetStopTimeIsQueriedFromTheHandlerAndSurvivesARestart)
{
    TestFolder root("PelkoHostParameters");
    {
        RunningHost host(root, ADDRESS, OwnBus());
        AskAll(host, {
                         {"STPT?", "RA 00000 STPT 0.00"},
                         {"STPT 2.50", "RA 00000 STPT 2.50"},
                         {"STPT?", "RA 00000 STPT 2.50"},
                         {"PARA:HOME", "RE 00309 PARA:HOME"},
                         {"PARA:AHOM", "RE 00309 PARA:AHOM"},
                         {"~PARA:DUMP \"NONE\"", "RE 00313 ~PARA:DUMP \"NONE\""},
                         {"~PARA:MANDISTRI \"x\",\"STPT\"", "RE 00502 ~PARA:MANDISTRI \"x\",\"STPT\""},
                         {"~PARA:DIST \"all\"", "RA 00000 ~PARA:DIST \"all\""},
                         {"PARA:MOD?", "RA 00000 PARA:MOD 1"},
                     });
    }
    RunningHost host(root, ADDRESS, OwnBus());
    AskAll(host, {
                     {"STPT?", "RA 00000 STPT 2.50"},
                     {"PARA:DFLT", "RA 00000 PARA:DFLT"},
                     {"STPT?", "RA 00000 STPT 0.00"},
                 });
}

// "REMC" on every module core and, in test mode, "~TESTPAR1" are parameters of the handler: their home
// values are distributed to their owners at start-up, a host-set value is taken by its owner and kept
// across a restart, and without test mode the test parameter does not exist.
TEST(PelkoHostParameterTest, TheMiscMainsParametersAreSetThroughTheHandlerAndKeptAcrossARestart)
{
    TestFolder root("PelkoHostMiscMainParameters");
    root.WriteTestModeFile();
    {
        SCOPED_TRACE("first start, in test mode");
        RunningHost host(root, MISC_MAIN_ADDRESS, OwnBus("MiscMainParameters"));
        AskAll(host, {
                         {"~TESTMODE?", "RA 00000 ~TESTMODE 1,1"},
                         {"REMC?", "RA 00000 REMC -1"},
                         {"~TESTPAR1?", "RA 00000 ~TESTPAR1 42"},
                         {"ACT:~TESTPAR1?", "RA 00000 ACT:~TESTPAR1 42"},
                         {"REMC 2", "RA 00000 REMC 2"},
                         {"REMC?", "RA 00000 REMC 2"},
                         {"~TESTPAR1 7", "RA 00000 ~TESTPAR1 7"},
                         {"~TESTPAR1?", "RA 00000 ~TESTPAR1 7"},
                         {"ACT:~TESTPAR1?", "RA 00000 ACT:~TESTPAR1 7"},
                     });
    }
    {
        SCOPED_TRACE("second start, in test mode");
        RunningHost host(root, MISC_MAIN_ADDRESS, OwnBus("MiscMainParameters"));
        AskAll(host, {
                         {"REMC?", "RA 00000 REMC 2"},
                         {"ACT:~TESTPAR1?", "RA 00000 ACT:~TESTPAR1 7"},
                         {"~TESTMODE 0", "RA 00000 ~TESTMODE 0"},
                     });
    }
    // "~TESTMODE" asks for a cold start, which forgets the NV values.
    SCOPED_TRACE("third start, without test mode");
    RunningHost host(root, MISC_MAIN_ADDRESS, OwnBus("MiscMainParameters"));
    AskAll(host, {
                     {"REMC?", "RA 00000 REMC -1"},
                     {"~TESTPAR1?", "RE 00503 ~TESTPAR1?"},
                 });
}

// "MAIN" points the sequencer's main-list selector "-2" at a list, from a host set as from the value
// distributed at the next start; "ACT:MAIN?" reads the selector back.
TEST(PelkoHostParameterTest, MainPointsTheMainListSelectorAtTheList)
{
    TestFolder root("PelkoHostMainList");
    {
        RunningHost host(root, MAIN_LIST_ADDRESS, OwnBus("MainList"));
        AskAll(host, {
                         {"ACT:MAIN?", "RA 00000 ACT:MAIN -2"},
                         {"MAIN 5", "RA 00000 MAIN 5"},
                         {"MAIN?", "RA 00000 MAIN 5"},
                         {"ACT:MAIN?", "RA 00000 ACT:MAIN 5"},
                     });
    }
    RunningHost host(root, MAIN_LIST_ADDRESS, OwnBus("MainList"));
    AskAll(host, {{"ACT:MAIN?", "RA 00000 ACT:MAIN 5"}});
}
}  // namespace
