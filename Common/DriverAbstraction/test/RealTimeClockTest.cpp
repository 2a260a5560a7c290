#include "DriverTestBlock.h"
#include "I2CTestDriver.h"
#include "OSUtilClock.h"
#include "RealTimeClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using RealTimeClockTest = DriverTestBlock;
constexpr int64_t SHIFT = 1000000;
}  // namespace

// The only test of this program that makes the clock, so that its first run makes it with the driver
// of that run (a repeated run finds the clock made).
TEST_F(RealTimeClockTest, OneClockAtAddress104ThatReadsTheCalendarClockAndNoDevice)
{
    static bool made = false;
    InBlock([] {
        I2CTestDriver driver;
        RealTimeClock& clock = RealTimeClock::GetInstance();
        EXPECT_EQ(&clock, &RealTimeClock::GetInstance());
        EXPECT_EQ(104, clock.getDeviceAddress());
        if (!made)
        {
            EXPECT_EQ(&driver, clock.getDriver());
        }
        made = true;
        clock.Init();

        const int64_t before = OSUtil::GetTime();
        const int64_t read = clock.GetTime();
        EXPECT_GE(read, before);
        EXPECT_LE(read, OSUtil::GetTime());
        // Setting the calendar clock moves the real-time clock with it.
        OSUtil::SetTime(before + SHIFT);
        const int64_t shifted = clock.GetTime();
        OSUtil::SetTime(OSUtil::GetTime() - SHIFT);
        EXPECT_GE(shifted, before + SHIFT);
        EXPECT_LE(shifted, before + SHIFT + 5);

        EXPECT_TRUE(driver.Transfers().empty());
    });
}
