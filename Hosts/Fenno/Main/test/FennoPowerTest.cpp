#include "FennoPower.h"

#include "ControllerBlock.h"
#include "FennoDefinitions.h"
#include "FennoFanDataSig.h"
#include "FennoPowerDataSig.h"
#include "FennoPowerLimitSig.h"
#include "FennoSetpointSig.h"
#include "FennoTempSig.h"
#include "ManualTimers.h"
#include "PanicRecorder.h"
#include "RotaryValveClientRegSig.h"
#include "RotaryValveInfoSig.h"
#include "SlaveCoreTestSupport.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The budget in a block; stand-ins play the two stages and the valve. The phases have run.
class FennoPowerTest : public ::testing::Test
{
protected:
    FennoPowerTest()
        : block("FennoPowerTest", [this](InitSignal& init) {
              FennoDefinitions::setModel(false);
              init.setPid("FennoPeltierLeft", stages[0].pid);
              init.setPid("FennoPeltierRight", stages[1].pid);
              init.setPid("RotaryValve", valve.pid);
              power = std::make_unique<FennoPower>();
              power->Start();
          })
    {
        block.runPhases(6);
    }
    ~FennoPowerTest() override
    {
        block.run([this] {
            power.reset();
            FennoDefinitions::clearModel();
        });
    }
    void Send(SigBase* signal, int32_t sender)
    {
        OSUtil::SendAs(signal, power->GetPid(), sender);
        OSUtil::SendAs(new TotabSignal(17000), power->GetPid(), commands.pid);
        (void)commands.Take<TotabSignal>();
    }
    void Send(SigBase* signal) { Send(signal, commands.pid); }
    void Valve(uint8_t kind)
    {
        RotaryValveInfoSig::Record record;
        record.kind = kind;
        Send(new RotaryValveInfoSig(record));
    }
    // The limits sent to the stages since the last call: "<left>/<right> <immediate>", or "none".
    std::string Limits()
    {
        std::string text;
        std::vector<std::string> sides;
        bool immediate = false;
        for (KeepingProcess& stage : stages)
        {
            stage.Sync();
            SignalHandle<FennoPowerLimitSig> last;
            while (SignalHandle<FennoPowerLimitSig> each = stage.TakeNow<FennoPowerLimitSig>())
                last = std::move(each);
            if (last != nullptr)
            {
                char number[32];
                std::snprintf(number, sizeof number, "%g", last->limit);
                sides.push_back(number);
                immediate = last->immediate;
            }
        }
        if (sides.empty())
            return "none";
        for (const std::string& side : sides)
            text += (text.empty() ? "" : "/") + side;
        return text + (immediate ? " immediate" : "");
    }

    PanicRecorder panics;
    ManualTimers timers;
    KeepingProcess stages[2] = {KeepingProcess("FennoPowerTestLeft"), KeepingProcess("FennoPowerTestRight")};
    KeepingProcess valve{"FennoPowerTestValve"};
    KeepingProcess commands{"FennoPowerTestCommands"};
    std::unique_ptr<FennoPower> power;
    ControllerBlock block;
};

TEST_F(FennoPowerTest, TheBudgetSharesWhatTheFansAndTheValveLeaveBetweenTheStages)
{
    EXPECT_EQ(1u, valve.Count<RotaryValveClientRegSig>());
    // The start leaves both stages their 54 W: nothing to send.
    EXPECT_EQ("none", Limits());
    const struct
    {
        const char* name;
        std::function<void()> change;
        const char* limits;
    } rows[] = {
        {"a fan's power rises: immediate", [&] { Send(new FennoFanDataSig(0, 100)); }, "52.75/52.75 immediate"},
        {"the power-supply fan is not counted", [&] { Send(new FennoFanDataSig(2, 100)); }, "none"},
        {"the valve starts switching", [&] { Valve(RotaryValveInfoSig::KIND_SWITCH_BEGIN); }, "22.75/22.75 immediate"},
        {"both fans at 100 %, stages below 20 W: 43 W", [&] { Send(new FennoFanDataSig(1, 100)); }, "21.5/21.5 immediate"},
        {"valve information changes nothing", [&] { Valve(RotaryValveInfoSig::KIND_IDENTITY); }, "none"},
        {"the valve's end: not immediate", [&] { Valve(RotaryValveInfoSig::KIND_SWITCH_END); }, "51.5/51.5"},
        {"a fan's power falls: not immediate", [&] { Send(new FennoFanDataSig(1, 0)); }, "52.75/52.75"},
        {"a power from no stage is dropped, and the timer with nothing new sends nothing",
         [&] {
             Send(new FennoFanDataSig(0, 0));
             (void)Limits();
             Send(new FennoPowerDataSig(30));
             Send(new FennoSetpointSig(40, 30, false, false, false));
             Send(new TimeOverSignal(0, nullptr, FennoPower::PERIOD_MS, 0));
         },
         "none"},
        {"a stage above 20 W while the valve switches: the left zone 9 K off, the right 1 K: 0.9 of 48 W",
         [&] {
             auto* values = new FennoTempSig();
             values->left = 31;
             values->right = 29;
             Send(values);
             Send(new FennoPowerDataSig(30), stages[0].pid);
             Valve(RotaryValveInfoSig::KIND_SWITCH_BEGIN);
         },
         "43.2/4.8 immediate"},
        {"the valve's end: 0.9 of 108 W is cut to 54 W, the right stage gets the rest",
         [&] { Valve(RotaryValveInfoSig::KIND_SWITCH_END); }, "54/54"},
        {"a share of 0.1 while the valve switches",
         [&] {
             Send(new FennoSetpointSig(32, 38, false, false, false));
             Valve(RotaryValveInfoSig::KIND_SWITCH_BEGIN);
         },
         "4.8/43.2 immediate"},
        {"the valve's end: the right stage's 97.2 W are cut to 54 W, the left one gets the rest",
         [&] { Valve(RotaryValveInfoSig::KIND_SWITCH_END); }, "54/54"},
        {"within 1 K on both sides the stages share equally again",
         [&] {
             Send(new FennoSetpointSig(31.5, 29.5, false, false, false));
             Valve(RotaryValveInfoSig::KIND_SWITCH_BEGIN);
         },
         "24/24 immediate"},
        {"one zone without a setpoint counts 0 K: the other takes the whole share",
         [&] {
             Send(new FennoSetpointSig(-274, 35, false, false, false));
             Send(new TimeOverSignal(0, nullptr, FennoPower::PERIOD_MS, 0));
         },
         "0/48"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.change();
        EXPECT_EQ(row.limits, Limits());
    }
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
