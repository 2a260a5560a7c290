/*
 * Calls the valve command as a shell user would and judges it by the printed answer and the
 * control registers. An accepted call answers before the valve has switched, so the test waits for
 * the register; a refused call is followed by a round trip through each device to prove that
 * nothing was sent. The second test runs the shell without a valve device.
 */
#include "TraceServer.h"
#include "ValveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// The answer of the shell to "call SolenoidValveTest(<arguments>)": 0 for "Successfully executed", 1
// for "Parameter error when executing", -1 for neither.
int Call(TraceTestBlock& block, const std::string& arguments)
{
    // The prefix stops at the opening bracket, so the echo of the arguments does not matter.
    const Lines lines = block.Command("call SolenoidValveTest(" + arguments + ")");
    for (const std::string& line : lines)
    {
        if (line.starts_with("Successfully executed 'SolenoidValveTest("))
            return 0;
        if (line.starts_with("Parameter error when executing 'SolenoidValveTest("))
            return 1;
    }
    return -1;
}

TEST(SolenoidValveTestCommandTest, SwitchesTheValveItNamesAndRefusesWhatTheDeviceDoesNotHave)
{
    ValveCell cell;
    cell.Start();
    PanicRecorder panics;
    struct Case
    {
        std::string arguments;
        int answer;
        uint32_t control;
        uint32_t after;
    };
    // Missing arguments keep their defaults, so an empty call closes valve 0 of device 0. Opening
    // valve 3 sets the fourth octal digit, 03000. The refused rows take the first values outside
    // each range, such as device 4, job 6 and valve 256, and a word that is no number.
    const std::vector<Case> cases = {
        {"", 0, 0x40020F10, 01},
        {"2, 1, 3", 0, 0x40020F30, 03000},
        {"3, 3", 0, 0x40020E18, 07},
        {"1, 2, 1", 0, 0x40020F20, 010},
        {"4", 1, 0, 0},
        {"-1", 1, 0, 0},
        {"0, 6", 1, 0, 0},
        {"0, -1", 1, 0, 0},
        {"0, 2, 256", 1, 0, 0},
        {"0, 2, -1", 1, 0, 0},
        {"valve", 1, 0, 0},
    };
    const std::vector<uint32_t> controls = {0x40020F10, 0x40020F20, 0x40020F30, 0x40020E18};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("SolenoidValveTest(" + c.arguments + ")");
        // Every block starts at 0, so switching the wrong device would show too.
        for (uint32_t control : controls)
            cell.SetReg(control, 0);
        EXPECT_EQ(c.answer, Call(cell.block, c.arguments));
        if (c.answer == 0)
        {
            EXPECT_TRUE(WaitUntil([&] { return cell.Reg(c.control) == c.after; })) << cell.Reg(c.control);
        }
        // Every valve device has handled what came before: a refused call sent nothing.
        for (int32_t device = 0; device < 4; ++device)
            cell.Settle(device);
        // Refused rows name control 0, which matches no block, so all four must still be 0.
        for (uint32_t control : controls)
            EXPECT_EQ(control == c.control ? c.after : 0u, cell.Reg(control)) << control;
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(SolenoidValveTestCommandTest, IsListedAndRefusedWithoutTheDevice)
{
    TraceServerFixture server;
    TraceTestBlock block("ValveShellAlone");
    PanicRecorder panics;
    const Lines listing = block.Command("flist");
    EXPECT_TRUE(std::any_of(listing.begin(), listing.end(), [](const std::string& line) {
        return line.find("SolenoidValveTest(device = 0, job = 2, valveNo = 0)") != std::string::npos;
    }));
    // The same empty call succeeds with a device, so the refusal comes from its absence.
    EXPECT_EQ(1, Call(block, ""));
    // The command has to ask whether the device exists first, because fetching a missing instance
    // panics.
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
