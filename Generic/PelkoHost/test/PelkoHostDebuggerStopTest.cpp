#include "ChildProcess.h"
#include "RunningHost.h"
#include "TestAddress.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

// With a debugger attached a stop runs the DEINIT phases of every core and waits until each core has
// ended, naming every process that did not. Once the fraction collector's start-up sequence runs (the
// static core and both module cores have their serial device), the orderly stop ends every process,
// with no panic.
TEST(PelkoHostDebuggerStopTest, AnOrderlyStopUnderADebuggerEndsEveryProcess)
{
    TestFolder root("PelkoHostDebuggerStop");
    std::vector<std::string> arguments{PELKO_HOST_PROGRAM};
    const std::vector<std::string> program =
        RunningHost::Arguments(root, TestAddress(250), RunningHost::SERIAL, {});
    arguments.insert(arguments.end(), program.begin(), program.end());
    ChildProcess host(DEBUGGER_STAND_IN, arguments);
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForOutputLine("Status: ", RunningHost::START_WAIT_MS)) << host.Output() << host.ErrorOutput();
    EXPECT_TRUE(WaitUntil([&] { return RunningHost::ProcessCounts(host)["OpSeqDeviceSerial"] == 3; },
                          "a serial device in each of the three cores"));

    host.Signal(SIGTERM);
    EXPECT_EQ(0, host.WaitForEnd(RunningHost::START_WAIT_MS)) << host.Output() << host.ErrorOutput();
    const std::string output = host.Output() + host.ErrorOutput();
    EXPECT_NE(std::string::npos, output.find("Status: Switching off ...")) << output;
    EXPECT_NE(std::string::npos, output.find("Status: Finished")) << output;
    EXPECT_EQ(std::string::npos, output.find("Kernora Process not terminated")) << output;
    EXPECT_EQ(std::string::npos, output.find("PANIC")) << output << TestFolder::Read(root.Path() + "/AssertionBufferPC.txt");
}
