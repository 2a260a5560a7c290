#include "YevAnalogIn.h"

#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "GPIOCommandSig.h"
#include "ManualTimers.h"
#include "ParElemKinds.h"
#include "RawDataPointSignal.h"
#include "RegUserSig.h"
#include "RemoteAnalogOut.h"
#include "RemotePeakDetectorSignal.h"
#include "SlaveCoreTestSupport.h"
#include "TotabSignal.h"
#include "YevAnalogInSignal.h"
#include "YevAnalogInTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace YevAnalogInTable;

// The analog input in a block of its own beside the block's analog output; the proxy, the raw-data
// processes, the broker and the remote peak detector are played by the test.
class YevAnalogInTest : public ::testing::Test
{
protected:
    YevAnalogInTest()
    {
        analogOut.Make([] { return new RemoteAnalogOut(Rational(1, 100)); }, {{"Remote", remote.pid}});
        analogIn.Make([] { return new YevAnalogIn; }, {{"CanSlaveProxy", proxy.pid},
                                                      {"RawDataManagerProcess", rawData.pid},
                                                      {"RawDataTimerProcess", rawData.pid},
                                                      {"Remote", remote.pid},
                                                      {"RemotePeakDetectorProcess", peakDetector.pid}});
        for (int32_t phase : {1, 2, 6})
        {
            analogOut.Init(phase);
            analogIn.Init(phase);
        }
        EXPECT_NE(nullptr, remote.Take<RegUserSig>());
    }

    // The reply code of a command with integer or fixed-point arguments (decimals -1 for an integer).
    int32_t Command(int32_t token, const std::vector<std::pair<double, int32_t>>& arguments)
    {
        auto* command = new TotabSignal(token);
        ParElem* last = nullptr;
        for (const auto& [value, decimals] : arguments)
        {
            std::unique_ptr<ParElem> element;
            if (decimals < 0)
                element = std::make_unique<ParElemInt>(static_cast<int32_t>(value), ParElem::DIR_INOUT, false, 1, false);
            else
                element = std::make_unique<ParElemFixed>(FixedPoint(value, decimals), ParElem::DIR_INOUT, false, 1, false,
                                                         decimals);
            ParElem* added = element.get();
            if (last == nullptr)
                command->setArgList(std::move(element));
            else
                last->setNext(std::move(element));
            last = added;
        }
        OSUtil::SendAs(command, analogIn->GetPid(), parser.pid);
        SignalHandle<TotabSignal> answered = parser.Take<TotabSignal>();
        return answered == nullptr ? -1 : answered->getAck() == 1 ? answered->getReplyCode() : -2;
    }
    // Samples back from the raw-data timer, stamped with the run ticks from first on.
    void Samples(const std::vector<double>& values)
    {
        for (const double value : values)
        {
            auto* sample = new YevAnalogInSignal(value);
            auto stamp = std::make_unique<RawDataTimeStamp>();
            stamp->SetRunId(1);
            stamp->SetRunTicks(ticks++);
            sample->SetTimeStamp(std::move(stamp));
            OSUtil::SendAs(sample, analogIn->GetPid(), rawData.pid);
        }
    }
    // The output command that went to the line service: mask and value.
    std::pair<uint16_t, uint16_t> Output()
    {
        SignalHandle<GPIOCommandSig> command = remote.Take<GPIOCommandSig>();
        if (command == nullptr)
            return {0, 1};
        EXPECT_EQ(2, command->getCommand());
        EXPECT_EQ(LINES, command->rsid);
        uint16_t mask = 0;
        uint16_t value = 0;
        command->getArguments(mask, value);
        return {mask, value};
    }

    static constexpr uint16_t LINES = 5;
    int64_t ticks = 0;
    TraceServerFixture server;
    ManualTimers timers;
    TraceTestBlock core{"YevAnalogInCore"};
    KeepingProcess remote{"Remote", core.block};
    KeepingProcess parser{"Parser", core.block};
    KeepingProcess proxy{"CanSlaveProxy", core.block};
    KeepingProcess rawData{"RawDataManagerProcess", core.block};
    KeepingProcess peakDetector{"RemotePeakDetectorProcess", core.block};
    ProcessInCore<RemoteAnalogOut> analogOut{core};
    ProcessInCore<YevAnalogIn> analogIn{core};
};

// Mode 2 for GPO3 connects to the line service and sets the output during a peak, mode 1 for GPO5
// outside it; mode 0 for both disconnects. With the bypass at peak width -1 every sample is detected
// and recorded unfiltered.
TEST_F(YevAnalogInTest, ThePeakOutputsFollowTheLocalPeakThroughTheLineService)
{
    EXPECT_EQ(0, Command(TOKEN_PEAK_WIDTH, {{-1, -1}}));
    EXPECT_EQ(0, Command(TOKEN_BYPASS, {{1, -1}}));
    // Threshold only, at 5 thousandths of a volt.
    EXPECT_EQ(0, Command(TOKEN_MODE, {{1, -1}, {5, 2}, {3000, 2}, {5, 3}, {-5, 3}, {0, 1}}));
    EXPECT_EQ(0, Command(TOKEN_EVENTS, {{1, -1}}));
    EXPECT_EQ(0, Command(TOKEN_EVENTS_QUERY, {{0, -1}}));

    EXPECT_EQ(0, Command(TOKEN_GPO0 + 6, {{2, -1}}));
    SignalHandle<ConnectSig> connect = remote.Take<ConnectSig>();
    ASSERT_NE(nullptr, connect);
    EXPECT_EQ("GPIO", connect->serviceName);
    // A second output in use needs no second connection.
    EXPECT_EQ(0, Command(TOKEN_GPO5, {{1, -1}}));
    auto* answer = new ConnectSig("GPIO", connect->moduleId);
    answer->rsid = LINES;
    OSUtil::SendAs(answer, analogIn->GetPid(), remote.pid);
    // Outside a peak: GPO3 (mode 2) clear, GPO5 (mode 1) set.
    EXPECT_EQ((std::pair<uint16_t, uint16_t>{8, 0}), Output());
    EXPECT_EQ((std::pair<uint16_t, uint16_t>{32, 0xFFFF}), Output());

    Samples(std::vector<double>(20, 0.0));
    Samples(std::vector<double>(40, 0.5));
    EXPECT_EQ((std::pair<uint16_t, uint16_t>{8, 0xFFFF}), Output());
    EXPECT_EQ((std::pair<uint16_t, uint16_t>{32, 0}), Output());
    Samples(std::vector<double>(40, 0.0));
    EXPECT_EQ((std::pair<uint16_t, uint16_t>{8, 0}), Output());
    EXPECT_EQ((std::pair<uint16_t, uint16_t>{32, 0xFFFF}), Output());
    // Every sample reached the peak detector and the raw data (a command of no token comes back after them).
    EXPECT_EQ(-2, Command(0, {}));
    EXPECT_EQ(100u, peakDetector.Count<RemotePeakDetectorSignal>());
    EXPECT_EQ(100u, rawData.Count<RawDataPointSignal>());

    EXPECT_EQ(0, Command(TOKEN_GPO0 + 6, {{0, -1}}));
    // GPO5 still needs the line service.
    EXPECT_EQ(0u, remote.Count<DisconnectSig>());
    EXPECT_EQ(0, Command(TOKEN_GPO5, {{0, -1}}));
    SignalHandle<DisconnectSig> disconnect = remote.Take<DisconnectSig>();
    ASSERT_NE(nullptr, disconnect);
    EXPECT_EQ(LINES, disconnect->rsid);
}

// Without the bypass the default peak width records every 16th sample and detects every one.
TEST_F(YevAnalogInTest, TheDefaultFilterRecordsEverySixteenthSample)
{
    EXPECT_EQ(0, Command(TOKEN_PEAK_WIDTH, {{5, -1}}));
    Samples(std::vector<double>(64, 0.25));
    EXPECT_EQ(-2, Command(0, {}));
    EXPECT_EQ(64u, peakDetector.Count<RemotePeakDetectorSignal>());
    EXPECT_EQ(4u, rawData.Count<RawDataPointSignal>());
}
}  // namespace
