#include "ControllerBlock.h"
#include "FPGASimulDriver.h"
#include "InterruptController.h"
#include "OSUtil.h"
#include "TempSensDS1820.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t DATA_REGISTER = 0x400200AC;
constexpr uint32_t CONTROL_REGISTER = 0x400200A8;
constexpr uint8_t SOURCE = 9;
constexpr double INVALID = TempSensDS1820::INVALID_TEMPERATURE;

// A sensor on one bus line as the fake master sees it.
struct Sensor
{
    int missingResets = 0;       // the first resets that no presence pulse answers
    int busyPolls = 0;           // reads answering 0 before the conversion is done; -1: never done
    std::vector<uint8_t> pad;    // the scratchpad read after "read scratchpad"
    size_t cursor = 0;
    bool readingPad = false;
};

// The FPGA with a 1-Wire master: a command written into the control register is carried out on the line
// of the data register; the result goes into the control register and the master's interrupt follows.
// Writing 0 only acknowledges the interrupt.
class FakeOneWireMaster : public FPGASimulDriver
{
public:
    int32_t SetRegisterLow16(uint32_t address, uint16_t value) override
    {
        if (address != CONTROL_REGISTER)
            return FPGASimulDriver::SetRegisterLow16(address, value);
        if (value == 0)
            return 1;
        const uint16_t channel = GetRegister16(DATA_REGISTER);
        uint16_t result = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            commands.emplace_back(channel, value);
            result = carryOut(sensors[channel], value);
        }
        (void)FPGASimulDriver::SetRegisterLow16(CONTROL_REGISTER, result);
        (void)InterruptController::requestInterrupt(SOURCE, 0);
        return 1;
    }

    std::vector<std::pair<uint16_t, uint16_t>> Commands()
    {
        std::lock_guard<std::mutex> guard(lock);
        return commands;
    }

    std::map<uint16_t, Sensor> sensors;  // set before the run

private:
    static uint16_t carryOut(Sensor& sensor, uint16_t command)
    {
        const uint16_t data = command & 0xFF;
        switch (command & 0xFF00)
        {
        case OneWireDriver::RESET:
            sensor.readingPad = false;
            if (sensor.missingResets > 0)
            {
                --sensor.missingResets;
                return OneWireDriver::RESULT_NO_PRESENCE;
            }
            return 0;
        case OneWireDriver::WRITE_BYTE:
            if (data == 0xBE)
            {
                sensor.readingPad = true;
                sensor.cursor = 0;
            }
            return 0;
        default:
            if (sensor.readingPad)
                return sensor.cursor < sensor.pad.size() ? sensor.pad[sensor.cursor++] : 0xFF;
            if (sensor.busyPolls < 0)
                return 0;
            return sensor.busyPolls-- > 0 ? 0 : 0xFF;
        }
    }

    std::mutex lock;
    std::vector<std::pair<uint16_t, uint16_t>> commands;
};

// The sensor process whose poll waits are counted instead of slept; the test may shorten the program.
class CountingSensor : public TempSensDS1820
{
public:
    void pollWait(uint32_t ms) override { waited.push_back(ms); }
    std::vector<Step>& Program() { return program; }
    std::vector<uint32_t> waited;  // read once the run has ended
};

// A scratchpad with its CRC: bytes 0 (low) and 1 (high) of the reading, 6 count remain, 7 count per degree.
std::vector<uint8_t> Pad(uint8_t low, uint8_t high, uint8_t remain = 0x0C, uint8_t perDegree = 0x10)
{
    std::vector<uint8_t> pad = {low, high, 0x4B, 0x46, 0x7F, 0xFF, remain, perDegree};
    pad.push_back(TempSensDS1820::Crc8(pad.data(), pad.size()));
    return pad;
}

// The sensor process in a block, through its start phases, with the fake master and a running interrupt
// controller. The channels are (channel, DS18B20) pairs.
class TempSensDS1820Test : public ::testing::Test
{
protected:
    TempSensDS1820Test()
    {
        fpga.DriverInit();
        controller.init();
    }
    ~TempSensDS1820Test() override { Stop(); }

    void Start(std::vector<std::pair<uint16_t, bool>> channels)
    {
        StartWith([&](TempSensDS1820& made) {
            for (const auto& [channel, isDs18b20] : channels)
                made.addChannel(channel, isDs18b20);
        });
    }
    // The channels are set up on the made process, before its start.
    void StartWith(const std::function<void(TempSensDS1820&)>& channels)
    {
        Stop();
        block = std::make_unique<ControllerBlock>("DS1820Core", [&](InitSignal&) {
            sensor = std::make_unique<CountingSensor>();
            channels(*sensor);
            sensor->configure(SOURCE, DATA_REGISTER, CONTROL_REGISTER);
        });
        block->runPhases(6);
    }
    // Ends the process and takes its interrupt handler away, as its end phases do.
    void Stop()
    {
        if (!block)
            return;
        block->run([&] {
            EXPECT_TRUE(OSUtil::KillProcess(sensor->GetPid(), OSUtil::WAIT_INFINITE));
            sensor.reset();
        });
        EXPECT_EQ(1, InterruptController::removeHandler(OneWireDriver::INTERRUPT_UNIT, SOURCE));
        block.reset();
    }
    // Runs the program once, to its end.
    void Run()
    {
        block->run([&] { sensor->startExecution(); });
        EXPECT_TRUE(WaitUntil([&] { return !sensor->isExecuting(); }));
    }

    FakeOneWireMaster fpga;
    InterruptController controller;
    std::unique_ptr<CountingSensor> sensor;
    std::unique_ptr<ControllerBlock> block;
};

using Commands = std::vector<std::pair<uint16_t, uint16_t>>;

Commands ChannelConversion(uint16_t channel)
{
    return {{channel, 0x0C00}, {channel, 0x04CC}, {channel, 0x0444}};
}

Commands ChannelRead(uint16_t channel, int polls = 1)
{
    Commands read(static_cast<size_t>(polls), {channel, 0x08FF});
    read.insert(read.end(), {{channel, 0x0C00}, {channel, 0x04CC}, {channel, 0x04BE}});
    read.insert(read.end(), 9, {channel, 0x0800});
    return read;
}

Commands Joined(std::initializer_list<Commands> parts)
{
    Commands all;
    for (const Commands& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(TempSensDS1820CrcTest, TheCrcIsTheOneWireStandardsCrc8)
{
    const uint8_t rom[] = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(0xA2, TempSensDS1820::Crc8(rom, sizeof rom));
    EXPECT_EQ(0x00, TempSensDS1820::Crc8(rom, 0));
}

TEST(TempSensDS1820QueryTest, TheQueryAnswersASimulatedValueInItsRange)
{
    TempSensDS1820 sensor;
    for (int round = 0; round < 50; ++round)
    {
        const double value = sensor.getTemperature(3);
        EXPECT_GE(value, 248.5);
        EXPECT_LE(value, 251.4 + 1e-9);
    }
}

// Both programs of each channel: all conversions first, then all reads; each scratchpad by its formula.
TEST_F(TempSensDS1820Test, ARunConvertsThenReadsEveryChannelAndEvaluatesItsScratchpad)
{
    fpga.sensors[3] = {0, 2, Pad(0x91, 0x01)};
    fpga.sensors[5] = {0, 0, Pad(0x32, 0x00)};
    Start({{3, true}, {5, false}});
    ASSERT_EQ(2u * (5 + 16), sensor->getProgram().size());
    Run();
    EXPECT_EQ(Joined({ChannelConversion(3), ChannelConversion(5), ChannelRead(3, 3), ChannelRead(5)}),
              fpga.Commands());
    EXPECT_DOUBLE_EQ(25.0625, sensor->channelTemperature(3));
    EXPECT_DOUBLE_EQ(25.0, sensor->channelTemperature(5));
    EXPECT_EQ(1, sensor->channelState(3));
    EXPECT_EQ(1, sensor->channelState(5));
    EXPECT_EQ((std::vector<uint32_t>{100, 100}), sensor->waited);
}

// Enabled channels are read as DS18B20, each once however often it is enabled; a channel switched off
// is not read.
TEST_F(TempSensDS1820Test, EnabledChannelsAreReadOnceAsDs18b20AndADisabledOneNotAtAll)
{
    fpga.sensors[0] = {0, 0, Pad(0x91, 0x01)};
    fpga.sensors[1] = {0, 0, Pad(0x32, 0x00)};
    StartWith([](TempSensDS1820& made) {
        made.enableChannel(1, true);
        made.enableChannel(2, true);
        made.enableChannel(0, true);
        made.enableChannel(1, true);
        made.enableChannel(2, false);
        made.enableChannel(4, false);
    });
    ASSERT_EQ(2u * (5 + 16), sensor->getProgram().size());
    Run();
    EXPECT_EQ(Joined({ChannelConversion(1), ChannelConversion(0), ChannelRead(1), ChannelRead(0)}), fpga.Commands());
    EXPECT_DOUBLE_EQ(25.0625, sensor->channelTemperature(0));
    EXPECT_DOUBLE_EQ(3.125, sensor->channelTemperature(1));
    EXPECT_EQ(0, sensor->channelState(2));
}

// A missing presence pulse in channel 3's conversion goes on with channel 5's; channel 3 is read later.
// The same fault in channel 5's conversion ends the run: no later step has a greater channel.
TEST_F(TempSensDS1820Test, AMissingPresencePulseJumpsToTheNextGreaterChannelOrEndsTheRun)
{
    fpga.sensors[3] = {1, 0, Pad(0xFF, 0xFF)};
    fpga.sensors[5] = {1, 0, Pad(0xFF, 0xFF)};
    Start({{3, true}, {5, false}});
    Run();
    EXPECT_EQ(Joined({{{3, 0x0C00}}, {{5, 0x0C00}}}), fpga.Commands());
    EXPECT_EQ(OneWireDriver::STATE_NO_DEVICE, sensor->getState());
    EXPECT_EQ(0, sensor->channelState(3));

    fpga.sensors[5].missingResets = 0;
    fpga.sensors[3].missingResets = 1;
    const size_t before = fpga.Commands().size();
    Run();
    const Commands commands = fpga.Commands();
    EXPECT_EQ(Joined({{{3, 0x0C00}}, ChannelConversion(5), ChannelRead(3), ChannelRead(5)}),
              Commands(commands.begin() + static_cast<std::ptrdiff_t>(before), commands.end()));
    EXPECT_DOUBLE_EQ(-0.0625, sensor->channelTemperature(3));
    EXPECT_DOUBLE_EQ(-1.0, sensor->channelTemperature(5));
    EXPECT_EQ(1, sensor->channelState(5));
}

TEST_F(TempSensDS1820Test, AConversionThatNeverEndsRunsOutAfterNinePollsAHundredMillisecondsApart)
{
    fpga.sensors[4] = {0, -1, Pad(0, 0)};
    Start({{4, true}});
    Run();
    EXPECT_EQ(std::vector<uint32_t>(9, 100), sensor->waited);
    EXPECT_EQ(Joined({ChannelConversion(4), Commands(10, {4, 0x08FF})}), fpga.Commands());
    EXPECT_EQ(OneWireDriver::STATE_NO_DEVICE, sensor->getState());
    EXPECT_EQ(INVALID, sensor->channelTemperature(4));
}

// Scratchpads that cannot be evaluated: the run's state says why and the temperature is invalid.
TEST_F(TempSensDS1820Test, ABadScratchpadGivesItsStateAndAnInvalidTemperature)
{
    std::vector<uint8_t> badCrc = Pad(0x91, 0x01);
    badCrc[8] ^= 0x01;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> pad;
        bool shortRead;  // the program reads one byte less
        int32_t state;
    };
    const Case cases[] = {
        {"wrong CRC", badCrc, false, OneWireDriver::STATE_CRC},
        {"count per degree 0", Pad(0x91, 0x01, 0x0C, 0x00), false, OneWireDriver::STATE_COUNT_PER_DEGREE},
        {"8 bytes", Pad(0x91, 0x01), true, OneWireDriver::STATE_LENGTH},
    };
    for (const Case& each : cases)
    {
        fpga.sensors[2] = {0, 0, each.pad};
        Start({{2, false}});
        if (each.shortRead)
            sensor->Program().erase(sensor->Program().end() - 3);
        Run();
        EXPECT_EQ(each.state, sensor->getState()) << each.what;
        EXPECT_EQ(INVALID, sensor->channelTemperature(2)) << each.what;
    }
}
}  // namespace

namespace
{
TEST(TempSensDS1820InstanceTest, TheProgramsSensorIsMadeOnFirstUseAndGoesWhenItsOwnerDestroysIt)
{
    TempSensDS1820& first = TempSensDS1820::instance();
    EXPECT_EQ(&first, &TempSensDS1820::instance());
    EXPECT_EQ("DS1820", first.GetName());
    TempSensDS1820::destroy();
    TempSensDS1820::destroy();  // without a sensor nothing happens
}
}  // namespace
