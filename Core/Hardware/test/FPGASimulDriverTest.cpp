/*
 * Checks the simulated FPGA driver as a memory of two register windows, accessed at 8 to 64 bits,
 * in blocks and by bit changes. Most tests write through one form of access and read through
 * another, which fixes the byte order and shows neighbouring bytes untouched. Accesses outside the
 * windows must panic, return 0 and move nothing, which a panic recorder and read-backs confirm.
 * Registers work from construction on, so only the test of the instance's life cycle calls
 * DriverInit.
 */
#include "FPGASimulDriver.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

// Before DriverInit, instance() already returns the driver but panics; after the destructor it
// returns null and panics with another text. The call after DriverInit adds no panic, so exactly
// two texts remain.
TEST(FPGADriverTest, InstancePanicsUntilInitAndAfterDestruction)
{
    PanicRecorder panics;
    {
        FPGASimulDriver fpga;
        EXPECT_EQ(FPGADriver::instance(), &fpga);
        fpga.DriverInit();
        EXPECT_EQ(FPGADriver::instance(), &fpga);
    }
    EXPECT_EQ(FPGADriver::instance(), nullptr);
    EXPECT_EQ(panics.Texts(),
              (std::vector<std::string>{"FPGADriver: fpga init not done yet.", "FPGADriver: no instance"}));
}

TEST(FPGADriverTest, RegistersReadBackInHostByteOrder)
{
    FPGASimulDriver fpga;
    fpga.SetRegister32(0x40020004, 0x12345678);
    EXPECT_EQ(fpga.GetRegister32(0x40020004), 0x12345678u);
    // The low half lies at the lower address: 0x12345678 reads as 0x5678 at +0 and 0x1234 at +2.
    EXPECT_EQ(fpga.GetRegister16(0x40020004), 0x5678u);
    EXPECT_EQ(fpga.GetRegister16(0x40020006), 0x1234u);
    fpga.SetRegister(0x80000010, 0xFFFE);
    EXPECT_EQ(fpga.GetRegister16Signed(0x80000010), -2);
    // The 16-bit write leaves the upper half at zero, so the 32-bit read is 0xFFFE and not
    // sign-extended.
    EXPECT_EQ(fpga.GetRegister32(0x80000010), 0xFFFEu);
}

TEST(FPGADriverTest, ModifyClearsThenSetsAndAndOrFollowIt)
{
    FPGASimulDriver fpga;
    fpga.SetRegister32(0x40020100, 0xF0F0);
    // The second argument is the mask to clear, the third the bits to set: 0xF0F0 without 0x00F0
    // is 0xF000, and with 0x0801 it is 0xF801.
    fpga.ModifyRegister32(0x40020100, 0x00F0, 0x0801);
    EXPECT_EQ(fpga.GetRegister32(0x40020100), 0xF801u);
    fpga.AndToRegister32(0x40020100, 0x8000);
    EXPECT_EQ(fpga.GetRegister32(0x40020100), 0x8000u);
    fpga.OrToRegister32(0x40020100, 0x3);
    EXPECT_EQ(fpga.GetRegister32(0x40020100), 0x8003u);
}

// Every driver starts with both windows zero, also where a driver before it wrote every register.
TEST(FPGADriverTest, EachDriverStartsWithZeroWindowsAfterAWrittenOne)
{
    // Offset of the last 32-bit register that lies whole inside a window.
    constexpr uint32_t LAST = FPGASimulDriver::WINDOW_SIZE - 4;
    // The second round is the real test: its driver is built after the first one, which filled
    // both windows, is destroyed.
    for (int round = 0; round < 2; ++round)
    {
        FPGASimulDriver fpga;
        for (const uint32_t base : {FPGASimulDriver::FPGA1_BASE, FPGASimulDriver::FPGA2_BASE})
        {
            // Samples the start, middle and end only. Some registers of FPGA 1 do not start at
            // zero, as TheFpgaStartsWithTheRegisterImageOfItsLogic shows, so a check of every
            // offset would fail.
            for (const uint32_t offset : {0u, FPGASimulDriver::WINDOW_SIZE / 2, LAST})
                EXPECT_EQ(fpga.GetRegister32(base + offset), 0u) << "round " << round << ", 0x" << std::hex << base + offset;
            for (uint32_t offset = 0; offset <= LAST; offset += 4)
                fpga.SetRegister32(base + offset, 0xA5A5A5A5);
        }
    }
}

TEST(FPGADriverTest, AccessOutsideTheWindowsPanicsAndTouchesNothing)
{
    PanicRecorder panics;
    FPGASimulDriver fpga;
    // The first address behind FPGA 1's window. The next access starts inside it but runs two
    // bytes past its end, and the third lies below both windows.
    EXPECT_EQ(fpga.GetRegister32(0x40200000), 0u);
    fpga.SetRegister32(0x401FFFFE, 1);
    fpga.ModifyRegister32(0x20000000, 0, 1);
    EXPECT_EQ(panics.Texts(), (std::vector<std::string>(3, "Invalid Address")));
}

// Bit changes of different writers on one register never undo each other.
TEST(FPGADriverTest, ConcurrentBitChangesAreNotLost)
{
    FPGASimulDriver fpga;
    constexpr uint32_t address = 0x40020200;
    std::vector<std::thread> writers;
    for (uint32_t bit = 0; bit < 4; ++bit)
    {
        // The bit is captured by value because the loop variable changes while the threads run.
        writers.emplace_back([&fpga, bit] {
            for (int i = 0; i < 20000; ++i)
            {
                // Each thread sets and clears only its own bit and sets it for good at the end. If
                // a change were a separate read and write, another thread could write back an old
                // value and drop that last bit, and the result would not be 0xF.
                fpga.ModifyRegister32(address, 0, 1u << bit);
                fpga.ModifyRegister32(address, 1u << bit, 0);
            }
            fpga.OrToRegister32(address, 1u << bit);
        });
    }
    // All writers must end before the result is read and before the driver they refer to is
    // destroyed.
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(fpga.GetRegister32(address), 0xFu);
}

TEST(FPGADriverTest, TheFpgaStartsWithTheRegisterImageOfItsLogic)
{
    FPGASimulDriver fpga;
    // The constructor alone loads these values, as DriverInit is not called here.
    EXPECT_EQ(0x003Cu, fpga.GetRegister16(0x40020088));
    EXPECT_EQ(0x003Fu, fpga.GetRegister16(0x40020084));
    EXPECT_EQ(2u, fpga.GetRegister16(0x40020034));
    EXPECT_EQ(0x1Cu, fpga.GetRegister32(0x4002002C));
    EXPECT_EQ(2u, fpga.GetRegister32(0x4000007A));
    EXPECT_EQ(0u, fpga.GetRegister32(0x40020038));
    EXPECT_EQ(6, fpga.GetFpgaAttribute());
    EXPECT_STREQ("Simul", fpga.GetFpgaInfo()->date);
    EXPECT_STREQ("Simul", fpga.GetFpgaInfo()->file);
    EXPECT_STREQ("Simul", fpga.GetFpgaInfo()->revision);
}

// Every form of access on the memory in host byte order, at aligned and unaligned addresses.
TEST(FPGADriverTest, EveryAccessFormWorksOnTheHostOrderedMemory)
{
    PanicRecorder panics;
    FPGASimulDriver fpga;
    struct Case
    {
        const char* what;
        // Runs in the loop below, not when the table is built, so the cases take effect in table
        // order.
        std::function<void()> change;
        uint32_t address;
        // Comparing eight bytes also shows a narrow write spilling over. The bytes behind the
        // written ones must therefore still be zero, so each case needs addresses of its own.
        uint64_t expected;  // the 64-bit value at the address afterwards
    };
    const Case cases[] = {
        {"8-bit reads of a 32-bit register", [&] { fpga.SetRegister32(0x40020100, 0xA1B2C3D4); }, 0x40020100,
         0xA1B2C3D4},
        {"16-bit write two above", [&] { fpga.SetRegister(0x40020202, 0x1234); }, 0x40020200, 0x12340000},
        {"AND on the low half keeps the upper half",
         [&] {
             fpga.SetRegister32(0x40020300, 0xABCDFFFF);
             fpga.AndToRegisterLow16(0x40020300, 0x00FF);
         },
         0x40020300, 0xABCD00FF},
        {"low half written, upper half kept",
         [&] {
             fpga.SetRegister32(0x40020400, 0xABCD00FF);
             fpga.SetRegisterLow16(0x40020400, 0x1234);
         },
         0x40020400, 0xABCD1234},
        {"OR on the low half", [&] { fpga.OrToRegisterLow16(0x40000500, 0x8001); }, 0x40000500, 0x8001},
        {"16-bit AND and OR", [&] {
             // 0xF0F0 AND 0x0FF0 is 0x00F0, and OR 0x0001 makes it 0x00F1.
             fpga.SetRegister(0x40000600, 0xF0F0);
             fpga.AndToRegister(0x40000600, 0x0FF0);
             fpga.OrToRegister(0x40000600, 0x0001);
         },
         0x40000600, 0x00F1},
        {"64-bit write and read", [&] { fpga.SetRegister64(0x80000700, 0x1122334455667788ULL); }, 0x80000700,
         0x1122334455667788ULL},
        {"unaligned 32-bit write", [&] { fpga.SetRegister32(0x40020801, 0xDDCCBBAA); }, 0x40020800, 0xDDCCBBAA00ULL},
        {"unaligned 64-bit write", [&] { fpga.SetRegister64(0x40020903, 0x0102030405060708ULL); }, 0x40020903,
         0x0102030405060708ULL},
        {"width 1 writes the low byte", [&] { fpga.SetRegisterWidth(0x40020A00, 0x1234, 1); }, 0x40020A00, 0x34},
        {"width 4 writes the value", [&] { fpga.SetRegisterWidth(0x40020B00, 0x12345678, 4); }, 0x40020B00,
         0x12345678},
        {"signed twins", [&] { fpga.SetRegister32Signed(0x40020C00, -2); }, 0x40020C00, 0xFFFFFFFE},
    };
    for (const Case& each : cases)
    {
        each.change();
        EXPECT_EQ(each.expected, fpga.GetRegister64(each.address)) << each.what;
    }
    // Reads what the first case left: the bytes of 0xA1B2C3D4 lie as D4, C3, B2, A1 from the
    // lowest address up.
    EXPECT_EQ(0xD4u, fpga.GetRegister8(0x40020100));
    EXPECT_EQ(0xC3u, fpga.GetRegister8(0x40020101));
    EXPECT_EQ(0xA1B2u, fpga.GetRegister16(0x40020102));
    EXPECT_EQ(-2, fpga.GetRegister32Signed(0x40020C00));
    EXPECT_EQ(-2, fpga.GetRegister8Signed(0x40020C00));
    EXPECT_EQ(0xDDCCBBAAu, fpga.GetRegister32(0x40020801));
    EXPECT_TRUE(panics.Texts().empty());
    // A width of 3 is refused with 0 and a panic, and the register stays zero. This must follow
    // the check that no earlier access panicked.
    EXPECT_EQ(0, fpga.SetRegisterWidth(0x40020D00, 1, 3));
    EXPECT_EQ(0u, fpga.GetRegister32(0x40020D00));
    EXPECT_EQ(std::vector<std::string>{"FPGASimulDriver::SetRegisterWidth"}, panics.Texts());
}

TEST(FPGADriverTest, BlocksAndByteBuffersMoveExactlyTheirElementsThroughEitherEntry)
{
    FPGASimulDriver fpga;
    uint8_t bytes[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(1, fpga.SetRegister(0x40001001, bytes, 5));
    char chars[7] = {};
    // Reads one byte more on each side of the five written at the odd address 0x40001001; the
    // zeros at both ends show that nothing else was written.
    EXPECT_EQ(1, fpga.GetRegisterBytes(0x40001000, chars, 7));
    EXPECT_EQ((std::vector<char>{0, 1, 2, 3, 4, 5, 0}), std::vector<char>(chars, chars + 7));
    int16_t words[3] = {-1, 2, -3};
    EXPECT_EQ(1, fpga.SetRegisterBlock16(0x40001102, words, 3));
    uint16_t readWords[4] = {};
    // Starts one register before the block, so the leading zero shows where the write began. The
    // values -1 and -3 come back as 0xFFFF and 0xFFFD.
    EXPECT_EQ(1, fpga.GetRegisterBlock16(0x40001100, readWords, 4));
    EXPECT_EQ((std::vector<uint16_t>{0, 0xFFFF, 2, 0xFFFD}), std::vector<uint16_t>(readWords, readWords + 4));
    uint32_t longs[2] = {0x11111111, 0x22222222};
    EXPECT_EQ(1, fpga.SetRegisterBlock32(0x80001200, longs, 2));
    int32_t readLongs[2] = {};
    EXPECT_EQ(1, fpga.GetRegisterBlock32(0x80001200, readLongs, 2));
    EXPECT_EQ(0x22222222, readLongs[1]);
    uint64_t quads[2] = {1, 2};
    EXPECT_EQ(1, fpga.SetRegisterBlock64(0x80001300, quads, 2));
    uint64_t readQuads[2] = {};
    EXPECT_EQ(1, fpga.GetRegisterBlock64(0x80001300, readQuads, 2));
    EXPECT_EQ(2u, readQuads[1]);
    // The register right behind the two 8-byte elements, 0x80001300 + 16, is untouched.
    EXPECT_EQ(0u, fpga.GetRegister32(0x80001310));
}

// A block that starts inside a window but runs past its end is refused whole: nothing is read or written.
TEST(FPGADriverTest, AnAccessRunningPastTheWindowsEndIsAnInvalidAddressAndMovesNothing)
{
    PanicRecorder panics;
    FPGASimulDriver fpga;
    // The last 32-bit register of FPGA 1, so that anything longer than four bytes from here leaves
    // the window.
    constexpr uint32_t LAST = FPGASimulDriver::FPGA1_BASE + FPGASimulDriver::WINDOW_SIZE - 4;
    fpga.SetRegister32(LAST, 0x5A5A5A5A);
    uint32_t values[2] = {7, 7};
    uint16_t words[4] = {9, 9, 9, 9};
    uint8_t bytes[8] = {};
    EXPECT_EQ(0, fpga.GetRegisterBlock32(LAST, values, 2));
    EXPECT_EQ(0, fpga.SetRegisterBlock16(LAST, words, 4));
    // Four bytes from LAST + 1 pass the end by a single byte.
    EXPECT_EQ(0, fpga.SetRegister(LAST + 1, bytes, 4));
    EXPECT_EQ(0u, fpga.GetRegister64(LAST));
    EXPECT_EQ(0, fpga.SetRegister64(FPGASimulDriver::FPGA2_BASE + FPGASimulDriver::WINDOW_SIZE - 6, 1));
    // The opposite edge: the read starts two bytes before the window and reaches into it.
    EXPECT_EQ(0u, fpga.GetRegister32(0x3FFFFFFE));
    // A refused block read leaves the caller's buffer as it was, while a refused single read
    // returns 0.
    EXPECT_EQ(7u, values[0]);
    EXPECT_EQ(0x5A5A5A5Au, fpga.GetRegister32(LAST));
    EXPECT_EQ(std::vector<std::string>(6, "Invalid Address"), panics.Texts());
}
