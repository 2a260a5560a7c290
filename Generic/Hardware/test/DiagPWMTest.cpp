#include "DiagPWM.h"
#include "FPGASimulDriver.h"
#include "HardwareTestSupport.h"
#include "InterruptController.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "TestParsedCommand.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t DATA = 0x40000440;
constexpr uint32_t SECOND_CONTROL = 0x40000090;
constexpr uint32_t SECOND_DATA = 0x40000500;
constexpr uint8_t SECOND_SOURCE = 9;

// The static main's PWM channels (4 at 0x40000440, 48 ms, so averages of 20 samples) and a second unit
// of 2 channels; the test samples by calling the tick.
class DiagPWMChannels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fpga.DriverInit();
        interrupts.init();
        core.Run([this] {
            pwm = std::make_unique<DiagPWM>(4, DATA, 48);
            pwm->registerUnit(2, SECOND_CONTROL, SECOND_DATA, SECOND_SOURCE);
        });
    }
    void TearDown() override
    {
        core.Run([this] { pwm.reset(); });
    }

    // Channel's eight capture pairs all {first, second}, or as given.
    void Capture(uint32_t data, uint8_t channel, std::vector<uint16_t> words)
    {
        words.resize(16);
        fpga.SetRegisterBlock16(data + 32 * channel, words.data(), 16);
    }
    void CaptureAll(uint8_t channel, uint16_t first, uint16_t second)
    {
        std::vector<uint16_t> words;
        for (int pair = 0; pair < 8; ++pair)
            words.insert(words.end(), {first, second});
        Capture(DATA, channel, words);
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            pwm->tick();
    }

    FPGASimulDriver fpga;
    InterruptController interrupts;
    TestCore core{"DiagPWMStatic", 2};
    std::unique_ptr<DiagPWM> pwm;
};

TEST_F(DiagPWMChannels, TheDutyIsAveragedOverOneSecondOfSamples)
{
    CaptureAll(0, 16384, 32768);
    Ticks(10);
    EXPECT_EQ(32768, DiagPWM::getDutyRaw(0));
    // Ten samples of one half after a start from zero: the average of 20 is a quarter.
    EXPECT_EQ(DiagPWM::linearMicroDegrees(16384) / 1000, DiagPWM::getTemperatureMilli(0));
    EXPECT_EQ(38297, DiagPWM::getLastTemperatureMilli(0));
    Ticks(10);
    EXPECT_EQ(38297, DiagPWM::getTemperatureMilli(0));
    EXPECT_NEAR(38.29788, DiagPWM::getTemperature(0), 1e-6);
}

TEST_F(DiagPWMChannels, PairsWithAZeroWordAddNothingYetTheSumsAreDividedByEight)
{
    Capture(DATA, 1, {16384, 32768, 0, 100, 16384, 32768, 100, 0, 16384, 32768, 0, 0, 16384, 32768, 0, 5});
    Ticks(1);
    EXPECT_EQ(16384, DiagPWM::getDutyRaw(1));
}

TEST_F(DiagPWMChannels, AChannelWithoutSignalReadsZeroAtOnce)
{
    CaptureAll(2, 16384, 32768);
    Ticks(20);
    EXPECT_EQ(38297, DiagPWM::getTemperatureMilli(2));
    fpga.SetRegister(DiagPWM::CONTROL_ADDRESS, 1u << 2);
    Ticks(1);
    EXPECT_EQ(0, DiagPWM::getDutyRaw(2));
    EXPECT_EQ(-68085, DiagPWM::getTemperatureMilli(2)) << "both averages filled with 0";
    EXPECT_EQ(-68085, DiagPWM::getLastTemperatureMilli(2));
    EXPECT_NEAR(-68.08512, DiagPWM::getTemperature(2), 1e-9);
    EXPECT_NEAR(-200 * std::pow(0.85, 3) - 273, DiagPWM::getRatioTemperature(2), 1e-9);
}

TEST_F(DiagPWMChannels, TheRatioIsConvertedCubically)
{
    // second = 1.5 × first: the ratio (second - first) / first is one half.
    std::vector<uint16_t> words;
    for (int pair = 0; pair < 8; ++pair)
        words.insert(words.end(), {20000, 30000});
    Capture(SECOND_DATA, 1, words);
    Ticks(20);
    EXPECT_EQ(43690, DiagPWM::getDutyRaw(5)) << "channel 5 is the second unit's second";
    EXPECT_NEAR(-200 * std::pow(0.35, 3) + 425 * 0.5 - 273, DiagPWM::getRatioTemperature(5), 1e-9);
}

TEST_F(DiagPWMChannels, EachSamplingMarksItsUnitAndTheInterruptClearsTheFirstPendingOne)
{
    fpga.SetRegister(DiagPWM::CONTROL_ADDRESS, 0);
    fpga.SetRegister(SECOND_CONTROL, 0);
    Ticks(1);
    EXPECT_EQ(0x4000, fpga.GetRegister16(DiagPWM::CONTROL_ADDRESS));
    EXPECT_EQ(0x4000, fpga.GetRegister16(SECOND_CONTROL));

    core.Run([this] { pwm->closeRegistration(); });
    fpga.SetRegister(SECOND_CONTROL, 0xC000);
    EXPECT_EQ(1, InterruptController::requestInterrupt(DiagPWM::INTERRUPT_SOURCE, 0));
    EXPECT_EQ(0x4000, fpga.GetRegister16(DiagPWM::CONTROL_ADDRESS)) << "no pending bit: skipped";
    EXPECT_EQ(0x4000, fpga.GetRegister16(SECOND_CONTROL));
    EXPECT_EQ(0, InterruptController::requestInterrupt(SECOND_SOURCE, 0)) << "nothing pending any more";

    PanicRecorder panics;
    core.Run([this] { pwm->registerUnit(1, 0x40000092, 0x40000600, 10); });
    EXPECT_EQ((std::vector<std::string>{"DiagPWM: Too late for unit registration"}), panics.Texts());
    core.Run([this] { pwm->removeHandlers(); });
}

TEST_F(DiagPWMChannels, ASecondInstanceAndUnknownChannelsAreRefused)
{
    PanicRecorder panics;
    core.Run([] { DiagPWM second(1, 0x40000600, 48); });
    EXPECT_EQ(0, DiagPWM::getDutyRaw(6));
    EXPECT_EQ((std::vector<std::string>{"DiagPWM: 2nd instance", "channel not found"}), panics.Texts());
    CaptureAll(0, 16384, 32768);
    Ticks(1);
    EXPECT_EQ(32768, DiagPWM::getDutyRaw(0)) << "the first instance lives on";
}
// "~PWM?" as the parser delivers it to the process: the channel in, the duty out.
TEST_F(DiagPWMChannels, TheQueryAnswersTheRawDutyAndRefusesAChannelBeyondTheUnits)
{
    ASSERT_TRUE(CapturedRows::Register(&DiagPWM::registerCommands));
    ASSERT_EQ(1u, CapturedRows::rows.size());
    EXPECT_STREQ("~PWM? <inout:Int_0_255><out:Int_0_65535>", CapturedRows::rows[0].syntax);
    EXPECT_STREQ("DiagPWM", CapturedRows::rows[0].ownerProcessName);
    EXPECT_EQ(nullptr, CapturedRows::rows[0].handler);
    EXPECT_EQ(0x400u, CapturedRows::rows[0].occupyClassMask);

    CaptureAll(1, 16384, 32768);
    Ticks(1);
    core.Run([this] { pwm->Start(); });
    const struct
    {
        int32_t channel;
        int32_t ack;
        int32_t replyCode;
        int32_t duty;
    } cases[] = {{1, 1, 0, 32768}, {0, 1, 0, 0}, {6, 0, 502, 0}, {255, 0, 502, 0}};
    for (const auto& entry : cases)
    {
        core.Run([&] {
            auto* query = new TotabSignal(DiagPWM::TOKEN_PWM);
            auto channel = std::make_unique<ParElemInt>(entry.channel, ParElem::DIR_INOUT, false, 1, false);
            channel->setNext(std::make_unique<ParElemInt>(0, ParElem::DIR_OUT, false, 1, false));
            query->setArgList(std::move(channel));
            OSUtil::Send(query, pwm->GetPid());
            SigBase* answer = OSUtil::Receive(nullptr, 10000);
            auto* reply = signalCast<TotabSignal>(answer);
            ASSERT_NE(nullptr, reply);
            EXPECT_EQ(entry.ack, reply->getAck()) << entry.channel;
            EXPECT_EQ(entry.replyCode, reply->getReplyCode()) << entry.channel;
            EXPECT_EQ(entry.duty, reply->getInt(1, 0)) << entry.channel;
            answer->free();
        });
    }
}
}  // namespace

