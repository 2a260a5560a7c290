/*
 * Drives the FPGA's register debug commands through the handlers captured at their registration
 * and compares acknowledgement, reply code, outputs and RAM drive files with the registers of a
 * simulated FPGA. The fixture first creates and initialises the driver and then registers, because
 * the registration needs a driver instance. A test sets registers directly through the driver,
 * runs commands by token and checks the effect on the other side, so a command's write is read
 * back by the driver and the reverse. The last test leaves the fixture out to show the
 * registration failing.
 */
#include "CommandRegistrar.h"
#include "FPGASimulDriver.h"
#include "FileSystem.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"
#include "TestParsedCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A reference and not a copy, so the tests see the rows that the fixture's constructor captures
// later.
std::vector<CommandRegistrar::Row>& registered = CapturedRows::rows;

// A running simulated FPGA and its command table, taken from the registration.
class FPGADriverCommandsTest : public ::testing::Test
{
protected:
    // The order matters: without an initialised driver the registration returns false and panics.
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    FPGADriverCommandsTest()
    {
        fpga.DriverInit();
        EXPECT_TRUE(CapturedRows::Register(&FPGADriver::registerCommands));
    }

    // Each inner vector holds the values of one parameter: {{0x100}, {3}} is offset 0x100 and
    // count 3. Outputs are keyed by the parameter's position in the syntax, counted from 0, so a
    // read answers its count at 1 and its text at 2.
    TestCommand Run(int32_t token, std::vector<std::vector<int32_t>> inputs)
    {
        return CapturedRows::Run(token, std::move(inputs));
    }

    // A missing file gives the same empty string as an empty one, so a test of an empty file must
    // also check that it exists.
    std::string RamFile(const std::string& name) const
    {
        std::ifstream in(FileSystem::FullPath(FileSystem::RAM, name));
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    FileSystemTestRoot root;
    FPGASimulDriver fpga;
};

TEST_F(FPGADriverCommandsTest, TheNineDebugCommandsAreRegisteredWithoutOwnerAsNonOfficials)
{
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {10100, "~FPGA:DUMP <inout:Int_0_2147483647><inout:Int_0_99999>"},
        {10101, "~FPGA2:DUMP <inout:Int_0_2147483647><inout:Int_0_99999>"},
        {10102, "~FPGA? <inout:Int_0_2147483647>[<inout:Int_1_31>] <out:String_255>"},
        {10103, "~FPGA <inout:Int_0_2147483647><inout:int...>"},
        {10104, "FPGA:~DATE? <out:String_255>[<inout:int>]"},
        {10105, "FPGA:~REV? <out:String_255><out:String_8>[<out:String_8>]"},
        {10106, "FPGA:~FILE? <out:String_255>"},
        {10107, "~FPGA2 <inout:Int_0_2147483647><inout:int...>"},
        {10108, "~FPGA2? <inout:Int_0_2147483647>[<inout:Int_1_31>] <out:String_255>"},
    };
    // Stops the test on a different size, as the loop below indexes both lists. Rows are compared
    // by position, so the order of registration counts too.
    ASSERT_EQ(expected.size(), registered.size());
    for (size_t index = 0; index < expected.size(); ++index)
    {
        EXPECT_EQ(expected[index].first, registered[index].token);
        EXPECT_EQ(expected[index].second, registered[index].syntax);
        // The owner is the text "NULL", not a null pointer.
        EXPECT_STREQ("NULL", registered[index].ownerProcessName);
        EXPECT_EQ(0x400u, registered[index].occupyClassMask);
        EXPECT_NE(nullptr, registered[index].handler);
    }
}

TEST_F(FPGADriverCommandsTest, ReadAndWriteUseTheRegisterWidthOfTheirArea)
{
    struct Case
    {
        int32_t writeToken;
        int32_t readToken;
        int32_t offset;
        std::vector<int32_t> values;
        std::string answer;  // of the read of all values written
    };
    // The digits in the answer show the width used: four for a 16-bit register, eight for a 32-bit
    // one. 0x15678 loses its upper bits and comes back as 0x5678.
    const Case cases[] = {
        // 16-bit area: values cut to 16 bits.
        {10103, 10102, 0x100, {0x1234, 0x15678, 0x9}, "0x1234, 0x5678, 0x0009"},
        // 32-bit area of FPGA 1 and FPGA 2.
        {10103, 10102, 0x20010, {0x12345678, -1}, "0x12345678, 0xffffffff"},
        {10107, 10108, 0x40, {7}, "0x00000007"},
    };
    for (const Case& each : cases)
    {
        EXPECT_EQ(1, Run(each.writeToken, {{each.offset}, each.values}).ack);
        const TestCommand read = Run(each.readToken, {{each.offset}, {static_cast<int32_t>(each.values.size())}});
        EXPECT_EQ(1, read.ack);
        EXPECT_EQ(each.answer, read.outputs.at(2)) << each.offset;
        EXPECT_EQ(std::to_string(each.values.size()), read.outputs.at(1));
    }
    // The second value written at offset 0x100 lies two bytes further on, at 0x40000000 + 0x102.
    // This checks the command's address calculation without relying on the read command.
    EXPECT_EQ(0x5678u, fpga.GetRegister16(0x40000102));
    EXPECT_EQ(7u, fpga.GetRegister32(0x80000040));
    // Without a count one register is read.
    const TestCommand single = Run(10102, {{0x100}});
    EXPECT_EQ("0x1234", single.outputs.at(2));
    EXPECT_EQ("1", single.outputs.at(1));
}

// A command from outside may name any register: one not aligned to its area's registers is refused
// with 502 before the driver, which would panic, and nothing is reached.
TEST_F(FPGADriverCommandsTest, AMisalignedRegisterIsRefusedWith502AndIsNotReached)
{
    PanicRecorder panics;
    // Offsets 0x101 and 0x21 are odd in the 16-bit area; 0x20002 and FPGA 2's offset 1 are no
    // multiples of four in a 32-bit area.
    for (const auto& [token, inputs] : std::vector<std::pair<int32_t, std::vector<std::vector<int32_t>>>>{
             {10102, {{0x101}}}, {10103, {{0x20002}, {1}}}, {10100, {{0x21}, {1}}}, {10107, {{1}, {1}}}})
    {
        const TestCommand refused = Run(token, inputs);
        EXPECT_EQ(0, refused.ack) << token;
        EXPECT_EQ(502, refused.replyCode) << token;
    }
    // The message is evaluated only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
    // These aligned registers contain the bytes at which the two refused writes, 0x20002 and FPGA
    // 2's 1, would have started.
    EXPECT_EQ(0u, fpga.GetRegister32(0x40020000));
    EXPECT_EQ(0u, fpga.GetRegister32(0x80000000));
}

TEST_F(FPGADriverCommandsTest, DumpsWriteOneDecimalLinePerRegisterToTheRamDrive)
{
    for (int32_t index = 0; index < 4; ++index)
        (void)fpga.SetRegister(0x40000010 + 2 * index, static_cast<uint16_t>(index == 3 ? 0xFFFF : index));
    (void)fpga.SetRegister32(0x80000010, 0xFFFFFFFE);
    EXPECT_EQ(1, Run(10100, {{16}, {4}}).ack);
    // The name holds the offset and the length in bytes, not registers: 4 registers of 2 bytes are
    // 0x0008, and 4 of 4 bytes are 0x00000010 below. 16-bit values are printed unsigned, 32-bit
    // ones signed, so 0xFFFFFFFE becomes -2.
    EXPECT_EQ("0\n1\n2\n65535\n", RamFile("FPGA_0x0010+0x0008.txt"));
    EXPECT_EQ(1, Run(10101, {{16}, {4}}).ack);
    EXPECT_EQ("-2\n0\n0\n0\n", RamFile("FPGA_0x00000010+0x00000010.txt"));
    // An empty dump is a file without lines.
    EXPECT_EQ(1, Run(10100, {{16}, {0}}).ack);
    EXPECT_TRUE(FileSystem::exists(FileSystem::RAM, "FPGA_0x0010+0x0000.txt"));
    EXPECT_EQ("", RamFile("FPGA_0x0010+0x0000.txt"));
}

TEST_F(FPGADriverCommandsTest, TheIdentityCommandsAnswerTheSimulatedImageAndItsRegisters)
{
    (void)fpga.SetRegister32(0x400200B0, 20270101);
    (void)fpga.SetRegister32(0x40020004, 0x00020011);
    const TestCommand date = Run(10104, {});
    EXPECT_EQ(1, date.ack);
    EXPECT_EQ((std::map<uint32_t, std::string>{{0, "Simul"}, {1, "20270101"}}), date.outputs);
    const TestCommand revision = Run(10105, {});
    // One register gives both numbers: the low half of 0x00020011 is output 1, the high half
    // output 2.
    EXPECT_EQ((std::map<uint32_t, std::string>{{0, "Simul"}, {1, "0x0011"}, {2, "0x0002"}}), revision.outputs);
    const TestCommand file = Run(10106, {});
    EXPECT_EQ(1, file.ack);
    EXPECT_EQ((std::map<uint32_t, std::string>{{0, "Simul"}}), file.outputs);
}

// The handler serves only its own tokens: any other one is answered with 503, not acknowledged.
TEST_F(FPGADriverCommandsTest, AnotherTokenIsAnsweredWith503)
{
    ASSERT_FALSE(CapturedRows::rows.empty());
    // No row has this token, so the handler is called directly on a command built by hand.
    TestCommand other(10199, {});
    CapturedRows::rows.front().handler(other);
    EXPECT_EQ(503, other.replyCode);
    EXPECT_EQ(0, other.ack);
}

// 31 values of 10 characters and their separators would need 370 characters: the answer holds the
// values that fit whole in 255, and the count written back says how many.
TEST_F(FPGADriverCommandsTest, AReadAnswersTheValuesThatFitWholeAndCountsThem)
{
    struct Case
    {
        int32_t offset;
        int32_t count;
        size_t answered;
    };
    // With ", " between them, n 32-bit values need 12n - 2 characters: 21 take 250, 22 would take
    // 262. 16-bit values need 8n - 2, so all 31 fit in 246.
    const Case cases[] = {{0x20000, 31, 21}, {0x20000, 21, 21}, {0x100, 31, 31}};
    for (const Case& each : cases)
    {
        const TestCommand read = Run(10102, {{each.offset}, {each.count}});
        EXPECT_EQ(1, read.ack);
        EXPECT_EQ(std::to_string(each.answered), read.outputs.at(1)) << each.offset << "," << each.count;
        const std::string& text = read.outputs.at(2);
        EXPECT_LE(text.size(), 255u);
        // Each value has exactly one 'x', in its "0x" prefix, so counting them counts the values.
        EXPECT_EQ(each.answered, static_cast<size_t>(std::count(text.begin(), text.end(), 'x')));
        EXPECT_NE(',', text.back());
    }
}

// Offsets and counts reach past the FPGA's registers: such a read, write or dump is refused with 502,
// moves nothing and writes no file.
TEST_F(FPGADriverCommandsTest, ABlockRunningPastTheRegistersIsRefusedWhole)
{
    PanicRecorder panics;
    (void)fpga.SetRegister32(0x401FFFFC, 0x12345678);
    // The first two blocks start on the last 32-bit register, 0x1FFFFC, and only their second
    // element is outside. Offset 0x7FFFFFFC tests the arithmetic: on FPGA 2, 0x80000000 +
    // 0x7FFFFFFC + 4 wraps to 0 in 32 bits.
    for (const auto& [token, inputs] : std::vector<std::pair<int32_t, std::vector<std::vector<int32_t>>>>{
             {10102, {{0x1FFFFC}, {2}}},
             {10103, {{0x1FFFFC}, {1, 2}}},
             {10100, {{0x1FFFF0}, {99999}}},
             {10108, {{0x7FFFFFFC}, {1}}},
             {10103, {{0x7FFFFFFC}, {1}}}})
    {
        const TestCommand refused = Run(token, inputs);
        EXPECT_EQ(0, refused.ack) << token;
        EXPECT_EQ(502, refused.replyCode) << token;
    }
    // The refused write began on this valid register; its old value shows that not even the first
    // element was written.
    EXPECT_EQ(0x12345678u, fpga.GetRegister32(0x401FFFFC));
    // The name this dump would have had: 99999 registers of 4 bytes are 399996, or 0x61a7c, bytes.
    EXPECT_FALSE(FileSystem::exists(FileSystem::RAM, "FPGA_0x001ffff0+0x00061a7c.txt"));
    EXPECT_TRUE(panics.Texts().empty());
}

// A plain TEST, since the fixture would create the driver whose absence is tested here.
TEST(FPGADriverRegistrationTest, WithoutAnInitialisedDriverNothingIsRegistered)
{
    PanicRecorder panics;
    EXPECT_FALSE(CapturedRows::Register(&FPGADriver::registerCommands));
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(std::vector<std::string>{"FPGADriver: no instance"}, panics.Texts());
}
}  // namespace
