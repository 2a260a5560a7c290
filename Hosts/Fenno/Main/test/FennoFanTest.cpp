/*
 * Tests the fan control on two levels: the duty arithmetic as tables, then the running process.
 * The fixture starts a FennoFan in a controller block, with KeepingProcess objects taking what it
 * sends to the CAN-slave proxy, to the power budget and in reply to commands. Timers are driven by
 * hand: a test sends temperatures, then a TimeOverSignal, then a command whose reply shows that
 * the fan has worked through both. Duties then compares what the budget was told with what the
 * boards were told.
 */
#include "FennoFan.h"

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "EventSignal.h"
#include "FennoDefinitions.h"
#include "FennoFanDataSig.h"
#include "FennoTempSig.h"
#include "ManualTimers.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "SlaveCoreTestSupport.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;

TEST(FennoFanTest, TheFanMovesInStepsOf20PercentWithOneStepOfHysteresis)
{
    const struct
    {
        // The duty running now. A higher wish is rounded down to a step and a lower one up, which
        // gives the hysteresis: from 20, a wish of 39 stays at 20 and 40 moves to 40; from 40, a
        // wish of 21 stays at 40, while 20 and 19 both give 20.
        int32_t duty;
        int32_t wanted;
        int32_t result;
    } rows[] = {
        {20, 39, 20}, {20, 40, 40}, {40, 21, 40}, {40, 20, 20}, {40, 19, 20}, {100, 85, 100},
        {100, 79, 80}, {40, 0, 0},  {0, 19, 0},   {0, 25, 20},  {20, 100, 100}, {60, 60, 60},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.result, FennoFan::steppedDuty(row.duty, row.wanted)) << row.duty << " " << row.wanted;
}

TEST(FennoFanTest, TheHeatSinkFanWantsTheLargestOfItsPartialDuties)
{
    const struct
    {
        const char* name;
        // The row for the stage that is off and the first heating row have the same temperatures;
        // this flag alone turns a heating duty of 0 into 66.
        bool on;
        double ambient;
        double column;
        double heatsink;
        // Against the column temperature this decides the direction: 40 with a column at 30 is
        // heating, 20 is cooling. -274 means no setpoint and is read as 25, which in that row
        // equals the column, so the solvent part applies.
        double setpoint;
        // In the order heat sink, heating, cooling, solvent. The heat sink part rises from 0 at
        // 62.9 °C to 50 at 64 °C and 100 at 65 °C. The heating part is 66 with the heat sink 2 K
        // below the ambient and 100 at 5 K.
        FennoFan::Duties duties;
    } rows[] = {
        {"a heat sink at 64 °C", false, 25, 25, 64, 40, {50, 0, 0, 0}},
        {"at 62.9 °C", false, 25, 25, 62.9, 40, {0, 0, 0, 0}},
        {"at 65 °C", false, 25, 25, 65, 40, {100, 0, 0, 0}},
        {"a stage that is off asks only for the heat sink", false, 25, 30, 23, 40, {0, 0, 0, 0}},
        {"heating", true, 25, 30, 23, 40, {0, 66, 0, 0}},
        {"heating with a heat sink far below the ambient", true, 25, 30, 20, 40, {0, 100, 0, 0}},
        {"cooling", true, 25, 30, 29, 20, {0, 0, 66, 0}},
        {"cooling, heat sink less than 2 K above the ambient", true, 25, 30, 26.9, 20, {0, 0, 0, 0}},
        {"near the setpoint with a warm solvent", true, 25, 40, 45, 40, {0, 0, 0, 50}},
        {"no setpoint counts as 25 °C", true, 20, 25, 30, -274, {0, 0, 0, 50}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const FennoFan::Duties duties = FennoFan::duties(row.on, row.ambient, row.column, row.heatsink, row.setpoint);
        EXPECT_EQ(row.duties.heatsink, duties.heatsink);
        EXPECT_EQ(row.duties.heating, duties.heating);
        EXPECT_EQ(row.duties.cooling, duties.cooling);
        EXPECT_EQ(row.duties.solvent, duties.solvent);
    }
    // The parts are not added up: 50, 66, 0 and 20 give 66, not 136.
    EXPECT_EQ(66, (FennoFan::Duties{50, 66, 0, 20}).wanted());
}

// The fan process in a block with an event controller; stand-ins play the CAN-slave proxy and the power
// budget; the phases have run, so that the fans run at 20, 20 and 100 %.
class FennoFanProcessTest : public ::testing::Test
{
protected:
    FennoFanProcessTest()
        : block("FennoFanTest", [this](InitSignal& init) {
              // Set inside the block, because FennoDefinitions keeps the model per block, and
              // before the fan is created, as are the two pids.
              FennoDefinitions::setModel(false);
              init.setPid("CanSlaveProxy", proxy.pid);
              init.setPid("FennoPower", power.pid);
              fan = std::make_unique<FennoFan>();
              fan->Start();
          })
    {
        // Triggers raised while the phases run are thrown away, so that a test sees just those it
        // causes itself.
        block.runPhases(6);
        (void)block.takeTriggers();
    }
    ~FennoFanProcessTest() override
    {
        // The fan and the model are taken down in the block they belong to, before the members,
        // and with them the block, are destroyed.
        block.run([this] {
            fan.reset();
            FennoDefinitions::clearModel();
        });
    }
    // Sent under the pid of commands, so that the reply arrives there. The reply also shows that
    // the fan has handled what was sent to it before, which is why Report and step end with such a
    // call. With DIR_OUT the value is a slot for the answer; the calls that set a duty pass
    // DIR_INOUT.
    SignalHandle<TotabSignal> Ask(int32_t token, int32_t value = 0, int32_t direction = ParElem::DIR_OUT)
    {
        auto* command = new TotabSignal(token);
        command->setArgList(std::make_unique<ParElemInt>(value, direction, false, 0, false));
        OSUtil::SendAs(command, fan->GetPid(), commands.pid);
        return commands.Take<TotabSignal>();
    }
    void Report(std::vector<uint8_t> speeds, uint8_t group = 128, uint8_t command = 2)
    {
        // The array is passed on with the signal and not deleted here.
        auto* bytes = new uint8_t[speeds.size()];
        std::copy(speeds.begin(), speeds.end(), bytes);
        OSUtil::Send(new CanSlaveAppDataSig(group, command, bytes, static_cast<uint8_t>(speeds.size())), fan->GetPid());
        (void)Ask(17000);
    }
    // The fan duties set since the last call, as "<fan>:<duty>", each both sent to the budget and to the
    // boards (with its PWM value); the fan has handled what it was sent, the stand-ins take what it sent.
    std::vector<std::string> Duties()
    {
        power.Sync();
        proxy.Sync();
        std::vector<std::string> duties;
        while (SignalHandle<FennoFanDataSig> data = power.TakeNow<FennoFanDataSig>())
            duties.push_back(std::to_string(data->fan) + ":" + std::to_string(data->duty));
        size_t set = 0;
        while (SignalHandle<CanSlaveAppDataSig> message = proxy.TakeNow<CanSlaveAppDataSig>())
        {
            uint8_t bytes[3] = {};
            // A duty message has command 1 and three bytes: the fan, then the PWM value with its
            // high byte first. Others are passed over and not counted.
            if (message->getCommand() != 1 || message->copyData(bytes, 3) != 3)
                continue;
            EXPECT_LT(set, duties.size());
            // EXPECT_LT does not stop the test, so this keeps a surplus board message from reading
            // past the end of duties.
            if (set < duties.size())
            {
                // Turns the PWM value back into a percentage: 20 % travels as 13107, bytes 0x33
                // and 0x33, and 13107 * 100 / 65535 + 0.5 is cut to 20.
                EXPECT_EQ(duties[set], std::to_string(bytes[0]) + ":" +
                                           std::to_string(static_cast<int>((bytes[1] << 8 | bytes[2]) * 100.0 / 65535 + 0.5)));
            }
            ++set;
        }
        // Finds a duty that the budget was told of but no board received.
        EXPECT_EQ(duties.size(), set);
        return duties;
    }

    PanicRecorder panics;
    ManualTimers timers;
    KeepingProcess proxy{"FennoFanTestProxy"};
    KeepingProcess power{"FennoFanTestPower"};
    KeepingProcess commands{"FennoFanTestCommands"};
    std::unique_ptr<FennoFan> fan;
    // Declared last because its initialiser already uses proxy, power and fan, which have to be
    // constructed by then. Destruction runs the other way, so the block goes first.
    ControllerBlock block;
};

TEST_F(FennoFanProcessTest, TheTimerFollowsTheHeatSinksAndTheStagesUntilAFanIsSetByHand)
{
    EXPECT_EQ((std::vector<std::string>{"0:20", "1:20", "2:100"}), Duties());
    ASSERT_EQ(1u, timers.Timers().size());
    EXPECT_EQ(FennoFan::PERIOD_MS, timers.Timers()[0].timeMs);
    auto* values = new FennoTempSig();
    values->ambient = 25;
    values->left = values->right = 30;
    // Above 65 °C the heat sink alone asks for 100 %, whether its stage is on or off.
    values->leftHeatsink = 66;
    values->rightHeatsink = 23;
    OSUtil::Send(values, fan->GetPid());
    auto step = [&] {
        OSUtil::Send(new TimeOverSignal(0, nullptr, FennoFan::PERIOD_MS, 0), fan->GetPid());
        (void)Ask(17000);
        return Duties();
    };
    // The left heat sink is hot; the right stage is off, so its fan stops.
    EXPECT_EQ((std::vector<std::string>{"0:100", "1:0"}), step());
    // The right stage on, cooling its zone from 30 to 25 °C: its heat sink, 2 K below the ambient, asks for
    // no fan.
    OSUtil::Send(new EventSignal('x', 133, 0, 0, false), fan->GetPid());
    // A duty that does not change is not sent again, so an empty list means fan 0 stays at 100 and
    // fan 1 at 0.
    EXPECT_EQ(std::vector<std::string>{}, step());
    // By hand the fan holds its duty until automatic again.
    EXPECT_EQ(0, Ask(21101, 40, ParElem::DIR_INOUT)->getReplyCode());
    // The heat sink is still at 66 °C and would ask for 100 %; the duty set by hand wins until
    // 21100 gives the fan back.
    EXPECT_EQ(std::vector<std::string>{"0:40"}, step());
    EXPECT_EQ(0, Ask(21100)->getReplyCode());
    EXPECT_EQ(std::vector<std::string>{"0:100"}, step());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(FennoFanProcessTest, AFanIsReportedStalledAfterFiveLowReportsAndBackOnTheFirstGoodOne)
{
    for (int report = 1; report <= 6; ++report)
    {
        // A speed of 9 is low and 10 is good. The fifth low report raises 230 and the sixth
        // nothing, so a stall is reported once.
        Report({9, 30, 30});
        EXPECT_EQ(report == 5 ? Numbers{230} : Numbers{}, block.takeTriggers()) << report;
    }
    // Fan 0 recovers with a single good report, while the 8 of fan 2 is its first low one and
    // raises nothing yet.
    Report({10, 30, 8});
    EXPECT_EQ((Numbers{231}), block.takeTriggers());
    EXPECT_EQ(10, Ask(21102)->getInt(0, 0));
    EXPECT_EQ(8, Ask(21104)->getInt(0, 0));
    // A fan that is stopped is not watched; its speed is still answered.
    EXPECT_EQ(0, Ask(21105, 0, ParElem::DIR_INOUT)->getReplyCode());
    // Six reports of speed 0 would be enough for a 230 if fan 1 were still running.
    for (int report = 1; report <= 6; ++report)
        Report({30, 0, 30});
    EXPECT_EQ(Numbers{}, block.takeTriggers());
    EXPECT_EQ(0, Ask(21103)->getInt(0, 0));
    // Reports of another group, command or length come over the bus: traced and dropped.
    TraceServerFixture server;
    TraceBlockOutput traces(block.id(), "FennoFanTestTrace");
    const std::vector<std::string> lines = traces.RunAndCollect([&] {
        Report({0, 0, 0}, 129);
        Report({0, 0, 0}, 128, 3);
        Report({0, 0});
    });
    const char* const expected[] = {"FennoFan: invalid velto group!", "FennoFan: invalid fan command!",
                                    "FennoFan: invalid fan get data!"};
    // Stops the test on a wrong count, since the loop below indexes expected by the number of
    // lines.
    ASSERT_EQ(3u, lines.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(std::string::npos, lines[i].find(expected[i])) << lines[i];
    // Still the speed of the last accepted report, not the 0 of the dropped ones.
    EXPECT_EQ(30, Ask(21102)->getInt(0, 0));
    EXPECT_EQ(Numbers{}, block.takeTriggers());
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
