/*
 * Drives one host program over two channels, a controller's commands and lines typed into its
 * debug shell, and checks the effects in replies, in files under the host's root folder, in error
 * output and in process counts.
 */
#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>

// The module's USB drive from outside: a controller asks for its state and empties it; the debug
// shell mounts and unmounts the simulated stick, which starts and stops the USB trace output.
namespace
{
TEST(PelkoHostUsbDriveTest, AControllerAsksForAndEmptiesTheDriveAndTheShellMountsTheStick)
{
    // Declared before the host, so it is destroyed after it.
    TestFolder root("PelkoHostUsbDrive");
    RunningHost host(root, 246);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    const std::string stale = root.Path() + "/USB/SORBEL/old.txt";
    std::filesystem::create_directories(root.Path() + "/USB/SORBEL");
    // The stream is a temporary, so the file is written and closed before the first command goes
    // out; it needs the folder created above.
    std::ofstream(stale) << "old";
    // The state goes from 1 to 0 across the first USB:FRMT; the second shows that an already
    // emptied drive gives the same answer.
    controller.ExpectAnswers(unit, {
        {"ACT:USB?", "RA 00000 ACT:USB 1"},
        {"USB:FRMT", "RA 00000 USB:FRMT"},
        {"ACT:USB?", "RA 00000 ACT:USB 0"},
        {"USB:FRMT", "RA 00000 USB:FRMT"},
    });
    EXPECT_FALSE(std::filesystem::exists(stale));

    ChildProcess& program = host.Program();
    program.Type("ton");
    const std::string usage = "'SimUSBMount( 0|1 ) 0=unmount, 1=mount'";
    program.Type("call SimUSBMount()");
    EXPECT_TRUE(program.WaitForErrorText("Parameter error when executing " + usage)) << program.ErrorOutput();
    program.Type("call SimUSBMount(1)");
    EXPECT_TRUE(program.WaitForErrorText("Successfully executed " + usage)) << program.ErrorOutput();
    std::map<std::string, int> processes = host.ProcessCounts();
    EXPECT_LE(1, processes["USBTraceOutProcess"]);
    program.Type("call SimUSBMount(2)");
    processes = host.ProcessCounts();
    // Indexing the map yields 0 for an absent name, so a process missing from the listing passes
    // too.
    EXPECT_EQ(0, processes["USBTraceOutProcess"]);
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
}
}  // namespace
