#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

// The robot's simulated motion hardware in the running program, seen and driven through the FPGA debug
// commands of a controller on port 9100: the axes' registers are 32 bits wide in the FPGA's 16-bit area,
// so each reads and writes as two words, the low word first.
namespace
{
TEST(PelkoHostRobotFpgaTest, TheAxesStartFromTheirInitialImageAndFollowATargetInPositionControl)
{
    TestFolder root("PelkoHostRobotFpga");
    RunningHost host(root, 207);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
        // Theta at 0, Y half-way down its travel (-264765), Z at 70, each with its target where it stands.
        {"~FPGA? 1424,2", "RA 00000 ~FPGA 1424,2,\"0x0000, 0x0000\""},
        {"~FPGA? 1412,2", "RA 00000 ~FPGA 1412,2,\"0x0000, 0x0000\""},
        {"~FPGA? 1168,2", "RA 00000 ~FPGA 1168,2,\"0xf5c3, 0xfffb\""},
        {"~FPGA? 1156,2", "RA 00000 ~FPGA 1156,2,\"0xf5c3, 0xfffb\""},
        {"~FPGA? 912,2", "RA 00000 ~FPGA 912,2,\"0x0046, 0x0000\""},
        {"~FPGA? 900,2", "RA 00000 ~FPGA 900,2,\"0x0046, 0x0000\""},
        // Controllers off, the combined ramp stopped, the board register set up.
        {"~FPGA? 400", "RA 00000 ~FPGA 400,1,\"0x0000\""},
        {"~FPGA? 336", "RA 00000 ~FPGA 336,1,\"0x0000\""},
        {"~FPGA? 272", "RA 00000 ~FPGA 272,1,\"0x0000\""},
        {"~FPGA? 1536", "RA 00000 ~FPGA 1536,1,\"0x0000\""},
        {"~FPGA? 518", "RA 00000 ~FPGA 518,1,\"0xa314\""},
    });

    // Y: target -254765 and a speed, then position control: it moves there and stays.
    controller.ExpectAnswers(unit, {
        {"~FPGA 1156,7379,65532", "RA 00000 ~FPGA 1156,7379,65532"},
        {"~FPGA 1084,256,0", "RA 00000 ~FPGA 1084,256,0"},
        {"~FPGA 336,1", "RA 00000 ~FPGA 336,1"},
    });
    const std::string yArrived = "RA 00000 ~FPGA 1168,2,\"0x1cd3, 0xfffc\"";
    EXPECT_EQ(yArrived, AskUntil(controller, host.Program(), unit, "~FPGA? 1168,2", yArrived));

    // Theta: a target of 200000 counts lies beyond its upper limit (118328): it stops at the limit, short
    // of the target, which stays as written.
    controller.ExpectAnswers(unit, {
        {"~FPGA 1412,3392,3", "RA 00000 ~FPGA 1412,3392,3"},
        {"~FPGA 1340,10000,0", "RA 00000 ~FPGA 1340,10000,0"},
        {"~FPGA 400,1", "RA 00000 ~FPGA 400,1"},
    });
    const std::string thetaAtLimit = "RA 00000 ~FPGA 1424,2,\"0xce38, 0x0001\"";
    EXPECT_EQ(thetaAtLimit, AskUntil(controller, host.Program(), unit, "~FPGA? 1424,2", thetaAtLimit));
    controller.ExpectAnswers(unit, {
        {"~FPGA? 1412,2", "RA 00000 ~FPGA 1412,2,\"0x0d40, 0x0003\""},
        {"~FPGA? 1168,2", yArrived.c_str()},
    });
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}
}  // namespace
