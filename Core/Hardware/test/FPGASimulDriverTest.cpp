#include "FPGASimulDriver.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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
    EXPECT_EQ(fpga.GetRegister16(0x40020004), 0x5678u);
    EXPECT_EQ(fpga.GetRegister16(0x40020006), 0x1234u);
    fpga.SetRegister(0x80000010, 0xFFFE);
    EXPECT_EQ(fpga.GetRegister16Signed(0x80000010), -2);
    EXPECT_EQ(fpga.GetRegister32(0x80000010), 0xFFFEu);
}

TEST(FPGADriverTest, ModifyClearsThenSetsAndAndOrFollowIt)
{
    FPGASimulDriver fpga;
    fpga.SetRegister32(0x40020100, 0xF0F0);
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
    constexpr uint32_t LAST = FPGASimulDriver::WINDOW_SIZE - 4;
    for (int round = 0; round < 2; ++round)
    {
        FPGASimulDriver fpga;
        for (const uint32_t base : {FPGASimulDriver::FPGA1_BASE, FPGASimulDriver::FPGA2_BASE})
        {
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
        writers.emplace_back([&fpga, bit] {
            for (int i = 0; i < 20000; ++i)
            {
                fpga.ModifyRegister32(address, 0, 1u << bit);
                fpga.ModifyRegister32(address, 1u << bit, 0);
            }
            fpga.OrToRegister32(address, 1u << bit);
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(fpga.GetRegister32(address), 0xFu);
}
