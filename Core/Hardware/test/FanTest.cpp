/*
 * Drives fans through speed replies, register polling and the handler's static getters, and checks
 * the speed, duty and triggers that result. The stall tests send byte replies through Feed into a
 * RecordingSlaveFan, which collects the triggers in order. The module fan is checked against the
 * registers of a simulated FPGA, and the getter test compares the panics a PanicRecorder collected
 * inside a core.
 */
#include "CanSlaveFan.h"
#include "FPGASimulDriver.h"
#include "FanHandler.h"
#include "FpgaFan.h"
#include "HardwareTestSupport.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A slave fan whose triggers the test reads instead of an event controller.
class RecordingSlaveFan : public CanSlaveFan
{
public:
    using CanSlaveFan::CanSlaveFan;
    std::vector<int32_t> triggers;

protected:
    void sendTrigger(int32_t trigger) override { triggers.push_back(trigger); }
};

// Feeds the readings as speed replies of the fan's own number.
void Feed(RecordingSlaveFan& fan, const std::vector<uint16_t>& readings)
{
    for (uint16_t reading : readings)
    {
        // The speed follows the fan number with its high byte first: 300 (0x012C) goes out as 1,
        // 44.
        const uint8_t reply[] = {fan.getIndex(), static_cast<uint8_t>(reading >> 8), static_cast<uint8_t>(reading)};
        fan.receiveSpeed(reply, sizeof reply);
    }
}

TEST(FanTest, TheSixthConsecutiveLowReadingReportsAStallOnceAndAGoodOneTheRecoveryOnce)
{
    const struct
    {
        const char* name;
        std::vector<uint16_t> readings;
        // For fan 2 a stall is trigger 234 and the recovery 235; fan 4 further down reports its
        // stall as 238. A reading of 4 still counts as low, 5 as good.
        std::vector<int32_t> triggers;
    } rows[] = {
        {"five low readings", {0, 4, 1, 0, 4}, {}},
        {"the sixth", {0, 4, 1, 0, 4, 0}, {234}},
        {"stalled stays quiet", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {234}},
        {"recovery once", {0, 0, 0, 0, 0, 0, 5, 300}, {234, 235}},
        {"a good reading restarts the count", {0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}, {}},
        {"stalls again after six more", {0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0}, {234, 235, 234}},
        {"a speed of 0x1234 runs", {0x1234, 0, 0, 0, 0, 0}, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        RecordingSlaveFan fan(2, true);
        Feed(fan, row.readings);
        EXPECT_EQ(row.triggers, fan.triggers);
        // The latest reading is stored whether it counts as low or not.
        EXPECT_EQ(row.readings.back(), fan.getSpeed());
    }
}

TEST(FanTest, SwitchingDetectionOffAndOnClearsAStallWithoutATrigger)
{
    RecordingSlaveFan fan(4, true);
    Feed(fan, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(std::vector<int32_t>{238}, fan.triggers);
    fan.setErrorDetection(false);
    Feed(fan, {0, 7, 0});
    EXPECT_EQ(0, fan.getSpeed()) << "the speed is stored with the detection off";
    fan.setErrorDetection(true);
    // Five low readings must stay silent here: the earlier stall and the readings taken with the
    // detection off do not count towards the new six.
    Feed(fan, {0, 0, 0, 0, 0});
    EXPECT_EQ(std::vector<int32_t>{238}, fan.triggers) << "no recovery and the count starts over";
    Feed(fan, {0});
    EXPECT_EQ((std::vector<int32_t>{238, 238}), fan.triggers);
}

TEST(FanTest, ASpeedReplyShorterThanThreeBytesIsDropped)
{
    RecordingSlaveFan fan(0, true);
    Feed(fan, {77});
    // The number matches this fan, so the missing low byte alone causes the drop.
    const uint8_t shortReply[] = {0, 1};
    fan.receiveSpeed(shortReply, sizeof shortReply);
    EXPECT_EQ(77, fan.getSpeed());
}

TEST(FanTest, TheDutyBecomesAPwmValueOfSixteenBits)
{
    const struct
    {
        uint8_t percent;
        // The fraction is cut off: 62 percent of 65535 is 40631.7 and gives 40631, 50 percent is
        // 32767.5 and gives 32767.
        uint16_t pwm;
    } rows[] = {{100, 65535}, {62, 40631}, {80, 52428}, {0, 0}, {50, 32767}};
    for (const auto& row : rows)
        EXPECT_EQ(row.pwm, Fan::pwmValue(row.percent)) << static_cast<int>(row.percent);
}

TEST(FanTest, AModuleFanWritesItsPwmRegisterAtOnceAndReadsItsTacho)
{
    FPGASimulDriver fpga;
    fpga.DriverInit();
    FpgaFan fan(1, 0x40000066, 0x4000006A, true);
    // Construction alone has already written full duty, before any setDuty or poll.
    EXPECT_EQ(65535, fpga.GetRegister16(0x40000066));
    EXPECT_EQ(100, fan.getDuty());
    fan.setDuty(62);
    EXPECT_EQ(40631, fpga.GetRegister16(0x40000066));
    (void)fpga.SetRegister(0x4000006A, 124);
    fan.poll();
    EXPECT_EQ(124, fan.getSpeed());
}

TEST(FanTest, TheGettersOfAFanNeverAddedPanicAndAnswerNothing)
{
    PanicRecorder panics;
    TestCore core("FanGetters", 2);
    core.Run([] {
        FanHandler::create();
        EXPECT_EQ(0, FanHandler::getSpeed(3));
        EXPECT_EQ(0, FanHandler::getDuty(3));
        EXPECT_FALSE(FanHandler::getErrorDetection(3));
        FanHandler::destroy();
    });
    // One panic for each of the three getters, which still return 0 or false after it.
    EXPECT_EQ(std::vector<std::string>(3, "unknown fan"), panics.Texts());
}
}  // namespace
