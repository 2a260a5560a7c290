#include "ActiveSplitterValve.h"

#include "ActingAsProcess.h"
#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "DiagTestReceiver.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ParElemKinds.h"
#include "RegisterListing.h"
#include "RunTimerNotificationSignal.h"
#include "SlaveCoreTestSupport.h"
#include "TotabSignal.h"
#include "ValveTagSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Triggers = std::vector<int32_t>;

// The splitter valve in a block with its event controller and a diagnosis stand-in; the block's proxy,
// run timer and list unit, and a controller that sends commands, are played by the test.
class ActiveSplitterValveTest : public ::testing::Test
{
protected:
    ActiveSplitterValveTest() { block.runPhases(6); }
    ~ActiveSplitterValveTest() override
    {
        block.run([&] {
            valve.reset();
            ListCuBlockMap::remove(listUnit->pid);
            listUnit.reset();
        });
    }

    void Tag(const char* partNumber, int16_t offset = -300, int16_t step = 600, const std::map<uint8_t, uint8_t>& map = {})
    {
        auto* tag = new ValveTagSignal(1);
        tag->setValveData(partNumber, 7, 6, offset, step, 345);
        tag->setPositionMap(map);
        OSUtil::Send(tag, valve->GetPid());
    }
    void FromDrive(uint8_t command, const Bytes& data = {})
    {
        auto* bytes = data.empty() ? nullptr : new uint8_t[data.size()];
        std::copy(data.begin(), data.end(), bytes);
        OSUtil::Send(new CanSlaveAppDataSig(ActiveSplitterValve::GROUP, command, bytes, static_cast<uint8_t>(data.size())),
                     valve->GetPid());
    }
    // The reply code of the command, once the valve has returned it.
    int32_t Command(int32_t token, int32_t value)
    {
        auto* command = new TotabSignal(token);
        command->setArgList(std::make_unique<ParElemInt>(value, ParElem::DIR_INOUT, false, 1, false));
        block.run([&] {
            ActingAsProcess acting(commander.pid);
            OSUtil::Send(command, valve->GetPid());
        });
        SignalHandle<TotabSignal> answer = commander.Take<TotabSignal>();
        return answer == nullptr ? -1 : answer->getReplyCode();
    }
    // Waits until the valve has handled everything sent to it before.
    void Settle() { (void)Command(ActiveSplitterValve::TOKEN_MAIN_FLOW, 0); }
    // The drive messages the valve sent so far: command, then the data.
    std::vector<Bytes> Drive()
    {
        std::vector<Bytes> messages;
        proxy.Sync();
        while (SignalHandle<CanSlaveAppDataSig> message = proxy.TakeNow<CanSlaveAppDataSig>())
        {
            Bytes bytes(1 + message->getDataLength());
            bytes[0] = message->getCommand();
            (void)message->copyData(bytes.data() + 1, message->getDataLength());
            messages.push_back(bytes);
        }
        return messages;
    }
    // The valve tag of a splitter whose drive has answered its first move.
    void Initialised(const char* partNumber)
    {
        Tag(partNumber);
        FromDrive(1, {0, 0, 0x05, 0x28, 0, 0});
        Settle();
        (void)Drive();
        (void)block.takeTriggers();
    }

    TraceServerFixture server;
    KeepingProcess proxy{"CanSlaveProxy"};
    KeepingProcess runTimer{"RunTimer"};
    KeepingProcess commander{"Commander"};
    std::unique_ptr<KeepingProcess> listUnit;
    std::unique_ptr<ActiveSplitterValve> valve;
    ControllerBlock block{"ActiveSplitterValveBlock", [this](InitSignal& init) {
                              init.setPid("CanSlaveProxy", proxy.pid);
                              init.setPid("RunTimer", runTimer.pid);
                              listUnit = std::make_unique<KeepingProcess>("ListCuProcess", OSUtil::GetCurrentBlock());
                              ListCuBlockMap::insert(listUnit->pid);
                              valve = std::make_unique<ActiveSplitterValve>();
                              valve->Start();
                          }};
    DiagTestReceiver diag{block.id()};
};

Bytes Switch(uint16_t halfCycle, uint16_t first, uint16_t second)
{
    return {2,
            static_cast<uint8_t>(halfCycle >> 8), static_cast<uint8_t>(halfCycle),
            static_cast<uint8_t>(first >> 8),     static_cast<uint8_t>(first),
            static_cast<uint8_t>(second >> 8),    static_cast<uint8_t>(second)};
}

const Bytes STOP = {3};

TEST_F(ActiveSplitterValveTest, TheTagSelectsTheTableAndTheFirstPositionOrRaisesItsTrigger)
{
    const struct
    {
        const char* what;
        bool present;
        const char* partNumber;
        std::map<uint8_t, uint8_t> map;
        std::vector<Bytes> drive;
        Triggers triggers;
    } tags[] = {
        // -30 degrees: position 1 at 1320 counts.
        {"a splitter valve", true, "4710-2041", {}, {{1, 0, 0, 0x05, 0x28, 0, 0}}, {}},
        {"another part number", true, "4710-3000", {}, {}, {539}},
        {"no tag", false, "", {}, {}, {540}},
        {"a layout without the rest row's position", true, "4710-2043", {{2, 0}}, {}, {}},
    };
    for (const auto& tag : tags)
    {
        if (tag.present)
            Tag(tag.partNumber, -300, 600, tag.map);
        else
            OSUtil::Send(new ValveTagSignal(0), valve->GetPid());
        Settle();
        EXPECT_EQ(tag.drive, Drive()) << tag.what;
        EXPECT_EQ(tag.triggers, block.takeTriggers()) << tag.what;
    }
    // Once the drive has answered a move the valve is initialised, and later tags are not read.
    FromDrive(1, {0, 0, 0x05, 0x28, 0, 0});
    Tag("4710-2041");
    Settle();
    EXPECT_EQ(std::vector<Bytes>{}, Drive());
    EXPECT_EQ(Triggers{538}, block.takeTriggers());
}

TEST_F(ActiveSplitterValveTest, ModesOfTheTableSwitchBetweenTheirEncoderPositions)
{
    Initialised("4710-2043");
    // Encoder counts of positions 1 to 6: 1320, 1080, 840, 600, 360, 120.
    const struct
    {
        const char* what;
        int32_t token;
        int32_t value;
        int32_t reply;
        std::vector<Bytes> drive;
        Triggers triggers;
    } steps[] = {
        {"the 15-row table ends at 14", ActiveSplitterValve::TOKEN_MODE, 15, 502, {}, {}},
        {"the rest row is no mode", ActiveSplitterValve::TOKEN_MODE, 0, 502, {}, {}},
        {"before a mode is set the rest row does not switch", ActiveSplitterValve::TOKEN_SPLIT, 1, 0, {}, {}},
        {"stop always tells the drive", ActiveSplitterValve::TOKEN_SPLIT, 0, 0, {STOP}, {537}},
        {"0.4 Hz at positions 1 and 2", ActiveSplitterValve::TOKEN_MODE, 14, 0, {}, {}},
        {"switching", ActiveSplitterValve::TOKEN_SPLIT, 1, 0, {Switch(1250, 1320, 1080)}, {536}},
        {"the same mode again", ActiveSplitterValve::TOKEN_MODE, 14, 0, {}, {}},
        {"another mode while switching restarts",
         ActiveSplitterValve::TOKEN_MODE,
         1,
         0,
         {STOP, Switch(250, 360, 120)},
         {537, 536}},
        {"1.95 Hz at positions 3 and 4", ActiveSplitterValve::TOKEN_MODE, 5, 0, {STOP, Switch(256, 840, 600)}, {537, 536}},
        {"stopped", ActiveSplitterValve::TOKEN_SPLIT, 0, 0, {STOP}, {537}},
        {"a mode change when still is only kept", ActiveSplitterValve::TOKEN_MODE, 10, 0, {}, {}},
        {"not used in runs", ActiveSplitterValve::TOKEN_USE_IN_RUN, 0, 0, {}, {542}},
        {"used in runs", ActiveSplitterValve::TOKEN_USE_IN_RUN, 1, 0, {}, {541}},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(step.reply, Command(step.token, step.value)) << step.what;
        EXPECT_EQ(step.drive, Drive()) << step.what;
        EXPECT_EQ(step.triggers, block.takeTriggers()) << step.what;
    }
    const std::vector<std::string> log = diag.entries("SPLIT");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("MODE, frequency = 1.95, first pos = 3, second pos = 4", log[log.size() - 3]) << testing::PrintToString(log);
    EXPECT_EQ("START, period = 256ms, first encoder pos = 840, second encoder pos = 600", log[log.size() - 2]);
    EXPECT_EQ(0u, log.back().rfind("STOP, on time = ", 0)) << log.back();
}

TEST_F(ActiveSplitterValveTest, AModeWhosePositionsTheValveLacksIsRefused)
{
    // Positions 1 and 2 only: the modes at 5 and 6 or 3 and 4 cannot be switched.
    Tag("4710-2041", 900, 600, {{1, 0}, {2, 1}});
    FromDrive(1, {0, 0, 0x01, 0x68, 0, 0});
    Settle();
    (void)Drive();
    (void)block.takeTriggers();
    EXPECT_EQ(502, Command(ActiveSplitterValve::TOKEN_MODE, 11));
    EXPECT_EQ(502, Command(ActiveSplitterValve::TOKEN_MODE, 21));
    EXPECT_EQ(0, Command(ActiveSplitterValve::TOKEN_MODE, 2));
    EXPECT_EQ(0, Command(ActiveSplitterValve::TOKEN_SPLIT, 1));
    // Offset 90 degrees: index 0 at 360, index 1 at 120.
    EXPECT_EQ((std::vector<Bytes>{Switch(1250, 360, 120)}), Drive());
}

TEST_F(ActiveSplitterValveTest, ARunStopsTheSwitchingAndCountsTheSwitches)
{
    Initialised("4710-2041");
    ASSERT_EQ(0, Command(ActiveSplitterValve::TOKEN_MODE, 10));
    ASSERT_EQ(0, Command(ActiveSplitterValve::TOKEN_SPLIT, 1));
    // Three seconds at a half cycle of 250 ms.
    OSUtil::SetTime(OSUtil::GetTime() + 3);
    OSUtil::Send(new RunTimerRunStartSignal(0, 0, 0, 0, 0, 0, 0, 0, false), valve->GetPid());
    Settle();
    EXPECT_EQ((std::vector<Bytes>{Switch(250, 1320, 1080), STOP}), Drive());
    EXPECT_EQ((Triggers{536, 537}), block.takeTriggers());
    const DiagTestReceiver::CounterState counter = diag.counter("SC");
    EXPECT_EQ(std::vector<std::string>{"add 12"}, counter.calls);
    EXPECT_EQ("STOP, on time = 3s, switch count = 12", diag.entries("SPLIT").back());

    // In a run the splitter switches only when used in runs.
    ASSERT_EQ(0, Command(ActiveSplitterValve::TOKEN_USE_IN_RUN, 0));
    EXPECT_EQ(0, Command(ActiveSplitterValve::TOKEN_SPLIT, 1));
    EXPECT_EQ(std::vector<Bytes>{}, Drive());
    ASSERT_EQ(0, Command(ActiveSplitterValve::TOKEN_USE_IN_RUN, 1));
    // A new mode in a run waits for the next start.
    EXPECT_EQ(0, Command(ActiveSplitterValve::TOKEN_SPLIT, 1));
    EXPECT_EQ(0, Command(ActiveSplitterValve::TOKEN_MODE, 1));
    EXPECT_EQ((std::vector<Bytes>{Switch(250, 1320, 1080)}), Drive());
    OSUtil::Send(new RunTimerPostRunStopSignal(0, 0, 0, 0, 0, 0, 0, 0), valve->GetPid());
    Settle();
    EXPECT_EQ((std::vector<Bytes>{STOP}), Drive());
    EXPECT_EQ((Triggers{542, 541, 536, 537}), block.takeTriggers());
    block.events().Drain();
    const std::vector<std::string> events = block.events().Entries();
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "V31503,0")) << testing::PrintToString(events);
}

TEST_F(ActiveSplitterValveTest, DriveErrorsAreInitialisationOrDriveFailures)
{
    Tag("4710-2041");
    const struct
    {
        const char* what;
        uint8_t command;
        Bytes data;
        Triggers triggers;
        std::vector<std::string> events;
    } reports[] = {
        {"an error before the first move is done", 4, {7, 0}, {538, 1}, {"E31511,7"}},
        {"a report of the wrong length is dropped", 4, {7, 0, 0}, {}, {}},
        {"the move done", 1, {0, 0, 0x05, 0x28, 0, 0}, {538}, {}},
        {"then it is a failure of the drive; the code is little-endian", 4, {0x34, 0x12}, {1, 543}, {"E31512,4660"}},
        {"another command of the drive", 5, {}, {}, {}},
    };
    for (const auto& report : reports)
    {
        FromDrive(report.command, report.data);
        Settle();
        EXPECT_EQ(report.triggers, block.takeTriggers()) << report.what;
        EXPECT_EQ(report.events, block.events().Take(report.events.size())) << report.what;
    }
}
}  // namespace
