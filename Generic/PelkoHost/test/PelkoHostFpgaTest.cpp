#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// The simulated FPGA from outside: its debug commands from a controller on port 9100 and from the debug
// shell, its register dumps on the RAM drive, and its status lamp on the console.
namespace
{
// The text of the file of that name somewhere under folder; empty when there is none.
std::string FileUnder(const std::string& folder, const std::string& name)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.path().filename() == name)
        {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            return content.str();
        }
    }
    return "";
}

// A line the program never prints.
constexpr char NO_LINE[] = "\x01";

// The status pictures the console printed, in order.
std::vector<std::string> StatusPictures(const std::string& output)
{
    std::vector<std::string> pictures;
    const std::regex line("Status picture: ([0-9]+)");
    for (auto match = std::sregex_iterator(output.begin(), output.end(), line); match != std::sregex_iterator(); ++match)
        pictures.push_back((*match)[1]);
    return pictures;
}

TEST(PelkoHostFpgaTest, TheDebugCommandsReadWriteAndDumpBothFpgasFromAController)
{
    TestFolder root("PelkoHostFpgaCommands");
    RunningHost host(root, 243);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
        {"~FPGA2 256,1,-5,3", "RA 00000 ~FPGA2 256,1,-5,3"},
        {"~FPGA2? 256,3", "RA 00000 ~FPGA2 256,3,\"0x00000001, 0xfffffffb, 0x00000003\""},
        {"~FPGA2:DUMP 256,3", "RA 00000 ~FPGA2:DUMP 256,3"},
        {"~FPGA 16,7,65535", "RA 00000 ~FPGA 16,7,65535"},
        {"~FPGA:DUMP 16,4", "RA 00000 ~FPGA:DUMP 16,4"},
        // The simulated logic's registers after the start: the channel status seen by the firmware.
        {"~FPGA? 131204", "RA 00000 ~FPGA 131204,1,\"0x0000003f\""},
        {"FPGA:~REV?", "RA 00000 FPGA:~REV \"Simul\",\"0x0000\",\"0x0000\""},
    });
    EXPECT_EQ("1\n-5\n3\n", FileUnder(root.Path() + "/RAM", "FPGA_0x00000100+0x0000000c.txt"));
    EXPECT_EQ("7\n65535\n0\n0\n", FileUnder(root.Path() + "/RAM", "FPGA_0x0010+0x0008.txt"));

    // 31 registers of the 32-bit area do not fit the answer: it holds the 21 that fit whole.
    const std::string wide = controller.Ask(unit, "~FPGA? 131072,31");
    EXPECT_TRUE(std::regex_match(wide, std::regex("RA 00000 ~FPGA 131072,21,\"0x[0-9a-f]{8}(, 0x[0-9a-f]{8}){20}\"")))
        << wide;
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}

// A debug line may name any register: one not aligned to its area's registers, or a block beyond the
// FPGA's registers, is refused with 502 and the program goes on answering.
TEST(PelkoHostFpgaTest, ADebugLineWithAnAddressOutsideTheRegistersIsRefusedAndTheProgramGoesOn)
{
    TestFolder root("PelkoHostFpgaRefused");
    RunningHost host(root, 221);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    const char* const lines[] = {
        "~FPGA? 1",          "~FPGA 1,5",          "~FPGA:DUMP 1,1",   "~FPGA2 1,7",       "~FPGA 131074,1",
        "~FPGA? 2097152",    "~FPGA 2097152,1",    "~FPGA 2147483647,3", "~FPGA2? 2147483644",
        "~FPGA:DUMP 2097150,2", "~FPGA2:DUMP 2097148,99999", "~FPGA? 2097148,31",
    };
    for (const char* line : lines)
    {
        const std::string answer = controller.Ask(unit, line);
        EXPECT_EQ(0u, answer.rfind("RE 00502 ", 0)) << line << ": " << answer;
    }
    // Still running and answering, the registers at the edge of the window unchanged.
    controller.ExpectAnswers(unit, {
        {"~FPGA? 2097148", "RA 00000 ~FPGA 2097148,1,\"0x00000000\""},
        {"~FPGA2? 0", "RA 00000 ~FPGA2 0,1,\"0x00000000\""},
    });
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
    EXPECT_EQ(std::string::npos, host.Program().ErrorOutput().find("PANIC")) << host.Program().ErrorOutput();
}

// Bits 0 and 1 of the lamp register show on the console as the status picture, once per change.
TEST(PelkoHostFpgaTest, TheLampBitsShowAsTheConsolesStatusPictureOncePerChange)
{
    TestFolder root("PelkoHostFpgaLamp");
    RunningHost host(root, 244);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    // The module's LED handler writes the lamp bits too: its start-up sequence, then the state the two
    // module cores wish, which follows their start-up and the robot's initialisations. The other core ends
    // its start-up first; once this core has ended its own and the robot is ready again, the LED is
    // switched off (no bit) and nothing changes it any more.
    const uint16_t second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    EXPECT_EQ("RA 00000 ~TRIG 4", controller.Ask(second, "~TRIG 4"));
    ASSERT_TRUE(EndTheStartUpWithTheRobotReady(controller, unit));
    EXPECT_TRUE(WaitUntil([&] {
        (void)host.Program().WaitForOutputLine(NO_LINE, 20);  // reads what the program printed
        const std::vector<std::string> shown = StatusPictures(host.Program().Output());
        return !shown.empty() && shown.back() == "131";
    })) << host.Program().Output();
    const size_t before = StatusPictures(host.Program().Output()).size();
    // Picture numbers: 131 none, 132 bit 0 only, 134 both, 133 bit 1 only.
    const std::vector<std::pair<int, std::string>> writes = {{1, "132"}, {3, "134"}, {7, ""}, {2, "133"}, {0, "131"}};
    std::vector<std::string> expected;
    for (const auto& [lamp, picture] : writes)
    {
        const std::string write = "~FPGA 131128," + std::to_string(lamp);
        EXPECT_EQ("RA 00000 " + write, controller.Ask(unit, write));
        if (picture.empty())
        {
            // No change of the two bits: the register reads back and the next change is the next picture.
            controller.ExpectAnswers(unit, {{"~FPGA? 131128", "RA 00000 ~FPGA 131128,1,\"0x00000007\""}});
            continue;
        }
        expected.push_back(picture);

        EXPECT_TRUE(WaitUntil([&] {
            (void)host.Program().WaitForOutputLine(NO_LINE, 20);  // reads what the program printed
            const std::vector<std::string> shown = StatusPictures(host.Program().Output());
            return std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end()) ==
                   expected;
        })) << host.Program().Output();
    }
}

// The debug shell runs the commands through the parser of the module core it is switched to.
TEST(PelkoHostFpgaTest, TheDebugShellRunsTheCommandsInAModuleCore)
{
    TestFolder root("PelkoHostFpgaShell");
    RunningHost host(root, 245);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    program.Type("bshell 4");
    program.Type("parse ~FPGA 2048,4660");
    program.Type("parse ~FPGA? 2048");
    EXPECT_TRUE(program.WaitForErrorText("RA0000 ~FPGA 2048,1,\"0x1234\"")) << program.ErrorOutput();
    program.Type("parse FPGA:~FILE?");
    EXPECT_TRUE(program.WaitForErrorText("RA0000 FPGA:~FILE \"Simul\"")) << program.ErrorOutput();
}
}  // namespace
