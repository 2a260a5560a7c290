#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

// The diagnosis instructions from outside: a controller on port 9100 opens the DI unit that carries
// the buffer listings and sends the DIAG instructions on an IN unit.
namespace
{
// Output buffers of 255 bytes, one byte too small for a DI unit.
constexpr char SMALL_OUT[] = "\x01\x00\xFF\x00\x00\x00";

TEST(PelkoHostDiagTest, TheDiagnosisAnswersItsInstructionsAndTheDiUnitTakesOneControllerWithWholePages)
{
    TestFolder root("PelkoHostDiag");
    RunningHost host(root, 117);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t input = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, input);

    // Without a DI unit of its own a controller waits a second for one, then learns that none is open.
    EXPECT_EQ("RE 00105 DIAG:LIST \"X\"", controller.Ask(input, "DIAG:LIST \"X\""));

    EXPECT_EQ(HostController::REFUSED, controller.Open(RunningHost::FIRST_CORE_TYPE, "DI", SMALL_OUT));
    const uint16_t diag = controller.Open(RunningHost::FIRST_CORE_TYPE, "DI", HostController::OUT_ONLY);
    EXPECT_NE(HostController::REFUSED, diag);
    EXPECT_EQ(HostController::REFUSED, controller.Open(RunningHost::FIRST_CORE_TYPE, "DI", HostController::OUT_ONLY))
        << "a second DI unit of the same controller";

    controller.ExpectAnswers(input, {
        // Lists of names that are not registered, or not separated by single commas.
        {"DIAG:LIST \"NOSUCH\"", "RE 00502 DIAG:LIST \"NOSUCH\""},
        {"DIAG:LIST \",NOSUCH\"", "RE 00502 DIAG:LIST \",NOSUCH\""},
        {"DIAG:USB \"NOSUCH\"", "RE 00502 DIAG:USB \"NOSUCH\""},
        // A file name that would leave the drive's folder touches nothing.
        {"DIAG:~FILE \"NOSUCH\",3,\"../outside\"", "RE 00502 DIAG:~FILE \"NOSUCH\",3,\"../outside\""},
        {"DIAG:~FILE \"NOSUCH\",3,\"/outside\",1", "RE 00502 DIAG:~FILE \"NOSUCH\",3,\"/outside\",1"},
        // Without a drive nothing is done.
        {"DIAG:~FILE \"NOSUCH\",0,\"dump\"", "RA 00000 DIAG:~FILE \"NOSUCH\",0,\"dump\""},
        {"DIAG:~DMP \"NOSUCH\"", "RE 00000 DIAG:~DMP \"NOSUCH\""},
        {"DIAG:~CYTI 5", "RA 00000 DIAG:~CYTI 5"},
        // Counters that are not registered.
        {"ACT:CNT? \"NOSUCH\"", "RE 00502 ACT:CNT \"NOSUCH\""},
        {"DIAG:CLMT? \"NOSUCH\"", "RE 00502 DIAG:CLMT \"NOSUCH\""},
        {"DIAG:CLMT \"NOSUCH\",3", "RE 00000 DIAG:CLMT \"NOSUCH\",3"},
        {"DIAG:CRST \"NOSUCH\",3", "RE 00000 DIAG:CRST \"NOSUCH\",3"},
    });
    EXPECT_FALSE(std::filesystem::exists(root.Path() + "/outside"));
}
}  // namespace
