#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>

// Shell functions that would end the program, hold the shell for hours or fill the drive are refused
// from the debug shell with the parameter error; the program runs on and nothing is written.
namespace
{
constexpr unsigned SHELL_BOUNDS_ADDRESS = 222;

TEST(PelkoHostShellBoundsTest, CallsBeyondTheirBoundsAreRefusedAndTheProgramRunsOn)
{
    struct Call
    {
        const char* line;
        const char* usage;
    };
    const Call calls[] = {
        // No hosted slave in this model: no proxy to talk to.
        {"call CanSlaveProxyStartTestProc()", "CanSlaveProxyStartTestProc()"},
        {"call FFXTestEraseRatio(0x40000001,5)", "FFXTestEraseRatio( UInt32 num, UInt32 size )"},
        {"call FFXTestEraseRatio(2,300000000)", "FFXTestEraseRatio( UInt32 num, UInt32 size )"},
        {"call FFXCreateFile(300000000)", "FFXCreateFile(UInt32 size)"},
    };
    TestFolder root("PelkoHostShellBounds");
    RunningHost host(root, SHELL_BOUNDS_ADDRESS);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    program.Type("ton");
    for (const Call& call : calls)
    {
        program.Type(call.line);
        EXPECT_TRUE(program.WaitForErrorText("Parameter error when executing '" + std::string(call.usage) + "'"))
            << call.line << "\n" << program.ErrorOutput();
    }
    EXPECT_TRUE(program.WaitForErrorText("Init: hunting CanSlaveProxy failed\n")) << program.ErrorOutput();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path() + "/FLASH"))
        EXPECT_NE("xxxyyy", entry.path().filename()) << entry.path();

    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    EXPECT_EQ(0u, controller.Ask(unit, "IDN?").rfind("RA 00000 IDN ", 0));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
}
}  // namespace
