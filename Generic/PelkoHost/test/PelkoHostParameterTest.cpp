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

// A bus pipe of this test's own: no other instance of the program, with the same serial number,
// shares the bus with it.
std::vector<std::string> OwnBus()
{
    return {"/PIPE", "Parameters-" + std::to_string(getpid())};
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
}  // namespace
