/*
 * Checks the board's FPGADriver for its return values, its panic texts and its identity data. In
 * the addresses used here 0x4000xxxx is a 16-bit area, while 0x4002xxxx and 0x8000xxxx are 32-bit
 * areas, and which width and alignment a call may use follows from that. A table of cases runs
 * each call with its own PanicRecorder, so result and texts are compared together.
 */
#include "FPGADriver.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The board's driver: the bus does nothing on this host, so what shows are its checks and results.
namespace
{
const FPGADriver::FpgaInfo BOARD_INFO = {"2026-12-01", "board.bit", "R7"};
// Holds only the address of BOARD_INFO, which must therefore live as long as any driver made from
// it.
const FPGADriver::FpgaDescriptor BOARD_DESCRIPTOR = {{0, 0}, &BOARD_INFO};

TEST(FPGADriverBoardTest, ChecksOfTheAreasAndAlignmentsPanicWithTheirTexts)
{
    FPGADriver board(BOARD_DESCRIPTOR);
    struct Case
    {
        const char* what;
        std::function<int32_t()> call;
        int32_t result;
        std::vector<std::string> panics;
    };
    uint16_t words[3] = {};
    uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // Result and panic are independent: a 16-bit write in the 32-bit area panics and still returns
    // 1, while a misaligned one returns 0. In the block of three words the first two fill the
    // register at 40020000, and the third is left over, so the text names 40020004.
    const Case cases[] = {
        {"16-bit write in the 32-bit area", [&] { return board.SetRegister(0x40020000, 0x12); }, 1,
         {"FPGADriver::SetRegister(40020000, 0012)"}},
        {"16-bit AND in the 32-bit area", [&] { return board.AndToRegister(0x40020000, 0xFF); }, 1,
         {"FPGADriver::AndToRegister(40020000, 00FF)"}},
        {"16-bit OR in the 32-bit area", [&] { return board.OrToRegister(0x80000004, 0x1); }, 1,
         {"FPGADriver::OrToRegister(80000004, 0001)"}},
        {"16-bit block two above a 32-bit register", [&] { return board.SetRegisterBlock16(0x40020002, words, 2); }, 0,
         {"FPGADriver::SetRegister(40020002, 0000)", "FPGADriver::CheckAddressAlign(40020002)"}},
        {"odd 16-bit block in the 32-bit area", [&] { return board.SetRegisterBlock16(0x40020000, words, 3); }, 1,
         {"FPGADriver::SetRegister(40020004, 0000)"}},
        {"odd byte buffer", [&] { return board.SetRegister(0x40000000, bytes, 5); }, 0,
         {"FPGADriver::SetRegister(40000000, pBuffer, 5)"}},
        {"32-bit write two above a 32-bit register", [&] { return board.SetRegister32(0x40020002, 1); }, 0,
         {"FPGADriver::CheckAddressAlign(40020002)"}},
        {"16-bit read at an odd address", [&] { return static_cast<int32_t>(board.GetRegister16(0x40000001)); }, 0,
         {"FPGADriver::CheckAddressAlign(40000001)"}},
        {"32-bit write two above a 16-bit register", [&] { return board.SetRegister32(0x40000002, 1); }, 1, {}},
        {"16-bit read two above a 32-bit register", [&] { return static_cast<int32_t>(board.GetRegister16(0x40020002)); },
         0, {}},
        {"a width of 3", [&] { return board.SetRegisterWidth(0x40020000, 1, 3); }, 0,
         {"FPGADriver::SetRegisterWidth(40020000, width 3)"}},
        {"the low half of a 32-bit register", [&] { return board.SetRegisterLow16(0x40020000, 0x1234); }, 1, {}},
        {"a mask on the low half of a 32-bit register", [&] { return board.AndToRegisterLow16(0x40020004, 0xFF); }, 1, {}},
    };
    for (const Case& each : cases)
    {
        PanicRecorder panics;
        EXPECT_EQ(each.result, each.call()) << each.what;
        EXPECT_EQ(each.panics, panics.Texts()) << each.what;
    }
    // Nothing of the odd byte buffer was converted.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5}), std::vector<uint8_t>(bytes, bytes + 5));
}

TEST(FPGADriverBoardTest, AlignmentCheckUsesTheAreasNaturalAlignmentForMaskZero)
{
    struct Case
    {
        uint32_t address;
        uint32_t mask;
        bool passes;
    };
    // Mask 0 means the area's own alignment, two bytes or four: 0x40000002 passes, but 0x80000006
    // leaves 2 when divided by 4 and fails. A mask given explicitly takes its place, so 0x40020002
    // passes with mask 1 because its lowest bit is clear.
    const Case cases[] = {
        {0x40000002, 0, true},  {0x40020002, 0, false}, {0x40020002, 1, true},
        {0x80000006, 0, false}, {0x40000001, 0, false}, {0x40020004, 0, true},
    };
    for (const Case& each : cases)
    {
        PanicRecorder panics;
        EXPECT_EQ(each.passes, FPGADriver::CheckAddressAlign(each.address, each.mask)) << std::hex << each.address;
        // A failed check leaves exactly one text, a passed one none.
        EXPECT_EQ(each.passes ? 0u : 1u, panics.Texts().size()) << std::hex << each.address;
    }
}

TEST(FPGADriverBoardTest, TheIdentityIsTheDescriptorsAndTheAttributeZero)
{
    FPGADriver board(BOARD_DESCRIPTOR);
    // Compares addresses: the driver hands out the descriptor's own record, not a copy.
    EXPECT_EQ(&BOARD_INFO, board.GetFpgaInfo());
    EXPECT_EQ(0, board.GetFpgaAttribute());
    // Reads without a bus yield 0 whatever was written.
    EXPECT_EQ(1, board.SetRegister64(0x40000008, 0x1122334455667788ULL));
    EXPECT_EQ(0u, board.GetRegister64(0x40000008));
    EXPECT_EQ(0u, board.GetRegister8(0x40000009));
}
}  // namespace
