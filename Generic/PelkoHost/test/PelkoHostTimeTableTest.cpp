#include "HostListings.h"
#include "RunningHost.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// The time table of the whole program from outside: a controller on port 9100 programs, queries, dumps
// and deletes entries of the first module core through its input unit, and the table's NV-RAM lines
// come back after a restart of the program on the same root folder.
namespace
{
constexpr unsigned ADDRESS = 170;
constexpr unsigned TEST_MODE_ADDRESS = 171;
constexpr unsigned RUN_ADDRESS = 172;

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

// In test mode the misc main's "~TESTPAR1" may stand in the time table: a controller programs it in
// seconds and in minutes, reads the entries back and lists them by time, each in the form it was given
// in; after a restart the entries come back from their NV-RAM lines and are deleted again.
TEST(PelkoHostTimeTableTest, TheTestParameterIsProgrammedListedAndReloadedAfterARestart)
{
    TestFolder root("PelkoHostTimeTableTestMode");
    root.WriteTestModeFile();
    const std::string listed =
        "LIX0001 TT, T\nAT:~TESTPAR1 0.01,3;AT 60.00,\"~TESTPAR1 5\";AT:~TESTPAR1 2.00,7;\n";
    {
        SCOPED_TRACE("first start");
        RunningHost host(root, TEST_MODE_ADDRESS, OwnBus());
        ASSERT_TRUE(host.Ready());
        HostController controller(host);
        Listings listings(controller);
        ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
        controller.ExpectAnswers(listings.Input(), {
            {"AT 60.00,'~TESTPAR1 5'", "RA 00000 AT 60.00,\"~TESTPAR1 5\""},
            {"AT:~TESTPAR1 2.00,7", "RA 00000 AT:~TESTPAR1 2.00,7"},
            {"at:~TESTPAR1 0.01,3", "RA 00000 AT:~TESTPAR1 0.01,3"},
            {"AT:~TESTPAR1? 2.00", "RA 00000 AT:~TESTPAR1 2.00,7"},
            {"AT? 60.00,\"~TESTPAR1\"", "RA 00000 AT 60.00,\"~TESTPAR1 5\""},
            {"AT? 61.00,\"~TESTPAR1\"", "RE 00304 AT 61.00,\"~TESTPAR1\""},
            // Not time-table-able; the HOME time.
            {"AT 60.00,'REMC 2'", "RE 00310 AT 60.00,\"REMC 2\""},
            {"AT 42949672.00,'~TESTPAR1 6'", "RE 00303 AT 42949672.00,\"~TESTPAR1 6\""},
            {"~TT:NVDP", "RA 00000 ~TT:NVDP"},
        });
        EXPECT_EQ(listed, listings.List("TT"));
        // The lines of the "AT:" form begin with 'd', the other with 'N'.
        EXPECT_TRUE(host.Program().WaitForErrorText("[~TESTPAR1,60] -> (3,70) : ~TESTPAR1 'd@...'\n"
                                                    "[~TESTPAR1,6000] -> (1,70) : ~TESTPAR1 'N@...'\n"
                                                    "[~TESTPAR1,12000] -> (2,70) : ~TESTPAR1 'd@...'\n"
                                                    "[~~EMPTY~~,4294967295] -> (4,70) : NOP 'EM...'\n"))
            << host.Program().ErrorOutput();
    }
    SCOPED_TRACE("second start");
    RunningHost host(root, TEST_MODE_ADDRESS, OwnBus());
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    // The stored entries go back into the table through the parser after the start, and a listing can
    // overtake them.
    std::string reloaded;
    EXPECT_TRUE(WaitUntil([&] { return (reloaded = listings.List("TT")) == listed; })) << reloaded;
    controller.ExpectAnswers(listings.Input(), {
        {"AT? 60.00,\"~TESTPAR1\"", "RA 00000 AT 60.00,\"~TESTPAR1 5\""},
        {"AT:~TESTPAR1:DEL 2.00", "RA 00000 AT:~TESTPAR1:DEL 2.00"},
        {"AT:~TESTPAR1? 2.00", "RE 00304 AT:~TESTPAR1 2.00"},
        {"AT:~TESTPAR1:DEL", "RA 00000 AT:~TESTPAR1:DEL "},
        {"AT? 60.00,\"~TESTPAR1\"", "RE 00304 AT 60.00,\"~TESTPAR1\""},
    });
    EXPECT_EQ("LIX0000 TT, T\n\n", listings.List("TT"));
}

// A run of the program's analysis: the main list of both module cores starts it. When the run count
// passes the entry's point the test parameter's owner takes the entry's value; when the run stops it
// gets the HOME value back. The entries stay for the next run.
TEST(PelkoHostTimeTableTest, InARunTheOwnerTakesTheEntryAndAtItsStopTheHomeValue)
{
    TestFolder root("PelkoHostTimeTableRun");
    root.WriteTestModeFile();
    RunningHost host(root, RUN_ADDRESS, OwnBus());
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    // The module's other core takes part in the analysis once the bus has found it; start-up is done
    // and the main list starts the run.
    uint16_t unit = HostController::REFUSED;
    uint16_t second = HostController::REFUSED;
    ASSERT_TRUE(ReadyForARun(controller, host.Program(), unit, second));
    controller.ExpectAnswers(unit, {
        {"AT 0.50,'~TESTPAR1 9'", "RA 00000 AT 0.50,\"~TESTPAR1 9\""},
        {"ACT:~TESTPAR1?", "RA 00000 ACT:~TESTPAR1 42"},
        {"STRT", "RA 00000 STRT"},
    });
    EXPECT_EQ("RA 00000 ACT:~TESTPAR1 9",
              AskUntil(controller, host.Program(), unit, "ACT:~TESTPAR1?", "RA 00000 ACT:~TESTPAR1 9"))
        << host.Program().ErrorOutput();
    EXPECT_EQ("RA 00000 STPR", controller.Ask(unit, "STPR"));
    EXPECT_EQ("RA 00000 ACT:~TESTPAR1 42",
              AskUntil(controller, host.Program(), unit, "ACT:~TESTPAR1?", "RA 00000 ACT:~TESTPAR1 42"))
        << host.Program().ErrorOutput();
    EXPECT_EQ("RA 00000 AT 0.50,\"~TESTPAR1 9\"", controller.Ask(unit, "AT? 0.50,\"~TESTPAR1\""));
}
}  // namespace
