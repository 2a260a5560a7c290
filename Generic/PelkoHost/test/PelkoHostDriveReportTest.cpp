#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

// A drive's report in the running program reaches the device registered for it: the robot module's
// process hosts the transport beside the motors and the other robot devices, and an over-current of the
// Y drive, raised through the FPGA command, comes to the transport, which traces it.
namespace
{
// The control register of the Y drive's controller (0x40000150) as the FPGA command addresses it, and
// the value that keeps the drive enabled with its over-current error set.
constexpr int Y_CONTROL_REGISTER = 0x150;
constexpr int ENABLED_WITH_OVER_CURRENT = 5;

TEST(PelkoHostDriveReportTest, AnOverCurrentOfTheYDriveReachesTheTransport)
{
    TestFolder root("PelkoHostDriveReport");
    RunningHost host(root, 147);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    // The robot initialises itself after the start; once it is ready its drives are on and supervised.
    ASSERT_TRUE(MakeTheRobotReady(controller, unit));
    // The transport's trace in the robot's core (block 4), on the console.
    ChildProcess& program = host.Program();
    for (const char* line : {"bshell 4", "ton", "set DeviceTransport stream level 1", "set DeviceTransport level 1"})
        program.Type(line);
    ASSERT_TRUE(TraceSettingsInForce(program, "DeviceTransport")) << program.ErrorOutput();

    const std::string write =
        "~FPGA " + std::to_string(Y_CONTROL_REGISTER) + "," + std::to_string(ENABLED_WITH_OVER_CURRENT);
    EXPECT_EQ("RA 00000 " + write, controller.Ask(unit, write));
    EXPECT_TRUE(program.WaitForErrorText("DeviceTransport(DeviceTransport): BLDC-C-Mon async notification:\n"
                                         " YAXIS:\n"
                                         " errorCode=1007, replyStr=RE_OVER_CURRENT\n"))
        << program.ErrorOutput();
    host.Stop();
}
}  // namespace
