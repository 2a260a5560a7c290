#include "RunningHost.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// The time table of the whole program from outside: a controller on port 9100 programs, queries, dumps
// and deletes entries of the first module core through its input unit, and the table's NV-RAM lines
// come back after a restart of the program on the same root folder.
namespace
{
constexpr unsigned ADDRESS = 170;

std::vector<std::string> OwnBus()
{
    return {"/PIPE", "TimeTable-" + std::to_string(getpid())};
}

void AskAll(RunningHost& host, std::initializer_list<HostController::Exchange> exchanges)
{
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, exchanges);
}

TEST(PelkoHostTimeTableTest, EntriesAreCheckedAndTheNvLinesStayFreeAcrossARestart)
{
    TestFolder root("PelkoHostTimeTable");
    for (int run = 0; run < 2; ++run)
    {
        RunningHost host(root, ADDRESS, OwnBus());
        AskAll(host, {
                         // Neither a time-table-able command nor a time-table-able parameter.
                         {"AT 60.00,'PARA:HOME'", "RE 00310 AT 60.00,\"PARA:HOME\""},
                         {"AT 60.00,'STPT 1.00'", "RE 00310 AT 60.00,\"STPT 1.00\""},
                         {"AT? 60.00,\"NONE\"", "RE 00304 AT 60.00,\"NONE\""},
                         {"AT:DEL 60.00,\"NONE\"", "RE 00304 AT:DEL 60.00,\"NONE\""},
                         {"AT:DEL", "RA 00000 AT:DEL "},
                         {"~TT:DUMP 0", "RA 00000 ~TT:DUMP 0"},
                         {"~TT:NVDP", "RA 00000 ~TT:NVDP"},
                         {"PARA:DFLT", "RA 00000 PARA:DFLT"},
                         {"~TT:RELD", "RA 00000 ~TT:RELD"},
                     });
        // 100 lines of the narrowest width, all free.
        EXPECT_TRUE(host.Program().WaitForErrorText("TSTR : 100 lines needs 7000 bytes of NV-RAM"))
            << host.Program().ErrorOutput();
        EXPECT_TRUE(host.Program().WaitForErrorText("[~~EMPTY~~,4294967295] -> (100,70) : NOP 'EM...'"));
    }
}
}  // namespace
