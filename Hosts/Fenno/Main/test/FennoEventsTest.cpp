/*
 * Runs the thermostat's event definition in a working controller and checks the states,
 * conditions, replies and internal events that result. ThermostatBlock adds defineFennoEvents to
 * the system definition; the tests feed it commands by token and triggers by number, then read the
 * outcome back. The last test puts a KeepingProcess in the controller's place, so that the
 * registrations stay as sent and can be compared in order. The numbers here must match those in
 * the definition, so a renumbering there has to be followed here.
 */
#include "FennoEvents.h"

#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "SlaveCoreTestSupport.h"
#include "StateMachine.h"
#include "SystemStmBlock.h"
#include "TokenActionRegistrationSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;

// The first token takes 1 or 0 to switch the thermostat on or off, the second answers with that
// state as its one output.
constexpr int32_t TOKEN_THRM = 21406;
constexpr int32_t TOKEN_THRM_QUERY = 21410;
constexpr int32_t TOKEN_SEP = 21213;
constexpr int32_t LEAK_CONDITION = 5;

// The system definition of a core, then the thermostat's, with stand-ins for its processes.
struct ThermostatBlock
{
    ThermostatBlock()
        : core([](int32_t pid) { defineFennoEvents(pid); },
               {"FennoPeltierLeft", "FennoPeltierRight", "FennoTemp", "FennoSetpoint", "FennoFan", "FennoColumn"})
    {
    }
    // Goes through the query command instead of reading a machine's state, so it checks the answer
    // path too: 0 is off, 1 is on. A reply without an output makes at(0) throw.
    int32_t thermostat() { return core.command(TOKEN_THRM_QUERY, {}, 1).outputs.at(0); }
    bool fired(int32_t trigger) const
    {
        // The list also holds triggers raised by the definition itself, such as the 4 that follows
        // 50, not just those a test fired.
        const std::vector<int32_t> handled = core.controller().getTriggers();
        return std::find(handled.begin(), handled.end(), trigger) != handled.end();
    }
    SystemStmBlock core;
};

TEST(FennoEventsTest, TheThermostatStartsOffAndItsStartUpEndsWithTrigger4)
{
    ThermostatBlock block;
    // 293 and 292 are opposites, thermostat off and on. 291 holds until trigger 50 ends the
    // start-up.
    for (const int32_t condition : {290, 291, 293})
        EXPECT_TRUE(block.core.condition(condition)) << condition;
    EXPECT_FALSE(block.core.condition(292));
    EXPECT_EQ(0, block.thermostat());
    EXPECT_EQ("ThermoOff", block.core.state("ThermoSTM"));
    EXPECT_EQ("FennoWaitStartup", block.core.state("FennoStartupSTM"));
    block.core.fire(50);
    EXPECT_FALSE(block.core.condition(291));
    EXPECT_EQ("FennoStartupDone", block.core.state("FennoStartupSTM"));
    EXPECT_TRUE(block.fired(4));
    // Without a door sensor (no trigger 557) the door never makes the host not ready.
    EXPECT_EQ("DoorSensNotPresent", block.core.state("DoorSTM"));
    // A door trigger without an earlier 557 must leave both door machines where they were.
    block.core.fire(551);
    EXPECT_EQ("DoorSensNotPresent", block.core.state("DoorSTM"));
    EXPECT_EQ("DoorReady", block.core.state("DoorNotReadySTM"));
}

TEST(FennoEventsTest, ThrmSwitchesTheThermostatUnlessTheModuleIsInALeak)
{
    const struct
    {
        const char* what;
        std::vector<int32_t> conditions;
        // The reply is 0 when the command is carried out, else an error code; a refused command
        // has to leave the thermostat off.
        int32_t reply;
        int32_t on;
    } cases[] = {
        {"normal", {}, 0, 1},
        {"leak", {LEAK_CONDITION}, 32018, 0},
        // The valve of another make is the thermostat's own permanent error.
        {"permanent error", {326}, 32016, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new block for each case, since conditions and machine states would carry over from one
        // case to the next.
        ThermostatBlock block;
        if (!c.conditions.empty())
        {
            block.core.setConditions(c.conditions);
            // Fired after the conditions are set, so that whatever it starts already sees them.
            block.core.fire(699);
        }
        EXPECT_EQ(c.reply, block.core.command(TOKEN_THRM, {1}).replyCode);
        EXPECT_EQ(c.on, block.thermostat());
        EXPECT_EQ(c.on == 1, block.core.condition(292));
        EXPECT_EQ(c.on == 0, block.core.condition(293));
        // Switching off is accepted in a leak or permanent error too, and also when the thermostat
        // is off already.
        EXPECT_EQ(0, block.core.command(TOKEN_THRM, {0}).replyCode);
        EXPECT_EQ(0, block.thermostat());
        EXPECT_TRUE(block.core.condition(293));
    }
}

TEST(FennoEventsTest, SeparatedZonesAndRemoteTemperatureReachTheSetpointProcess)
{
    ThermostatBlock block;
    EXPECT_EQ(0, block.core.command(TOKEN_SEP, {1}).replyCode);
    EXPECT_EQ("Separated", block.core.state("SeparatedSTM"));
    // The setpoint process is told of each change: 129 when the zones are separated, 130 when they
    // are joined again.
    EXPECT_TRUE(block.core.waitForInternalEvent("FennoSetpoint", 129));
    EXPECT_EQ(0, block.core.command(TOKEN_SEP, {0}).replyCode);
    EXPECT_TRUE(block.core.waitForInternalEvent("FennoSetpoint", 130));
    // Separated once more, because the states checked further down, TempPartnerSepNotReady and
    // RightPeltierSeparatedOn, are those of separated zones.
    EXPECT_EQ(0, block.core.command(TOKEN_SEP, {1}).replyCode);
    // The left zone on the remote temperature, which is not there: the temperature partner is not ready.
    EXPECT_EQ(0, block.core.command(21202, {1}).replyCode);
    EXPECT_EQ("LeftRemoteTemp", block.core.state("LeftRemoteTempSTM"));
    EXPECT_EQ("TempPartnerSepNotReady", block.core.state("TempPartnerReadySTM"));
    EXPECT_TRUE(block.core.condition(325));
    // 588 makes the temperature partner ready, and condition 325 falls with it.
    block.core.fire(588);
    EXPECT_EQ("TempPartnerReady", block.core.state("TempPartnerReadySTM"));
    EXPECT_FALSE(block.core.condition(325));
    // A Peltier stage runs while the thermostat is on and its zone has a setpoint.
    EXPECT_EQ("LeftPeltierOff", block.core.state("LeftPeltierSTM"));
    // 539 gives the left zone its setpoint while the thermostat is still off. The command after it
    // supplies the other half, so the left stage starts and the right one, still without a
    // setpoint, stays off.
    block.core.fire(539);
    EXPECT_EQ(0, block.core.command(TOKEN_THRM, {1}).replyCode);
    EXPECT_EQ("LeftPeltierOn", block.core.state("LeftPeltierSTM"));
    EXPECT_TRUE(block.core.waitForInternalEvent("FennoPeltierLeft", 131));
    EXPECT_EQ("RightPeltierOff", block.core.state("RightPeltierSTM"));
    // The thermostat is on by now, so the right zone's setpoint trigger is enough to start its
    // stage.
    block.core.fire(541);
    EXPECT_EQ("RightPeltierSeparatedOn", block.core.state("RightPeltierSTM"));
    EXPECT_EQ("RightPeltierFilteredOn", block.core.state("RightPeltierFilterSTM"));
}
// The definition's rules, machines and token actions reach the controller in the order of the thermostat's
// tables (copied here).
TEST(FennoEventsTest, TheDefinitionsAreSentInTheOrderOfTheTables)
{
    PanicRecorder panics;
    KeepingProcess controller("FennoEventsController");
    const int32_t block = OSUtil::CreateBlock("FennoEventsOrder", 0, "", true);
    {
        FunctionProcess runner("FennoEventsOrderRunner", [&] { defineFennoEvents(controller.pid); }, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    // TakeNow does not wait for a signal, so without this Sync the first loop could meet an empty
    // queue and end too early.
    controller.Sync();
    Numbers triggers;
    // Signals are taken by type, so the order is checked within the rules, the machines and the
    // token actions, but not between these three kinds.
    for (SignalHandle<RBERegistrationSignal> rule = controller.TakeNow<RBERegistrationSignal>(); rule != nullptr;
         rule = controller.TakeNow<RBERegistrationSignal>())
    {
        // take() hands the entry over, and the unique_ptr frees it once its trigger is read.
        std::unique_ptr<RuleBaseEntry> entry(rule->take());
        triggers.push_back(entry->getTrigger());
    }
    // Each rule sends its own signal, so repeated triggers count: 536 has six rules in a row, and
    // 50 has one at the front and another further on. A rule moved, added or dropped in the tables
    // needs the same change here.
    EXPECT_EQ((Numbers{50,  248, 536, 536, 536, 536, 536, 536, 535, 1,   91,  570, 571, 50,  274, 273, 537, 538,
                       539, 540, 541, 542, 545, 546, 558, 559, 560, 561, 567, 562, 544, 563, 564, 565, 566, 568,
                       569, 546, 572, 573, 574, 575, 547, 548, 549, 550, 553, 554, 557, 551, 552, 556, 555, 592,
                       594, 593, 578, 579, 581, 580, 583, 582, 576, 577, 585, 584, 587, 586, 591, 590, 588, 589}),
              triggers);
    std::vector<std::string> machines;
    for (SignalHandle<STMRegistrationSignal> machine = controller.TakeNow<STMRegistrationSignal>(); machine != nullptr;
         machine = controller.TakeNow<STMRegistrationSignal>())
    {
        std::unique_ptr<StateMachine> taken(machine->take());
        machines.push_back(taken->getName());
    }
    EXPECT_EQ((std::vector<std::string>{"FennoStartupSTM", "FennoResetSTM", "ThermoSTM", "ThermoAutoOnSTM",
                                        "ThermoControlledSTM", "SeparatedSTM", "LeftPeltierSTM", "RightPeltierSTM",
                                        "RightPeltierFilterSTM", "CondensateSTM", "DoorSTM", "DoorNotReadySTM",
                                        "ValvePresentSTM", "ValveUnsupportedSTM", "ValveTempSTM", "CvmValidSTM",
                                        "CvmNotReadySTM", "LeftRemoteTempSTM", "RightRemoteTempSTM",
                                        "TempPartnerReadySTM"}),
              machines);
    Numbers tokens;
    for (SignalHandle<TokenActionRegistrationSignal> action = controller.TakeNow<TokenActionRegistrationSignal>();
         action != nullptr; action = controller.TakeNow<TokenActionRegistrationSignal>())
        tokens.push_back(action->getToken());
    // Here too repeats matter: 21406 has two actions next to each other, while its query 21410 has
    // one.
    EXPECT_EQ((Numbers{21406, 21406, 21407, 21407, 21213, 21213, 21400, 21400, 21403, 21403, 21202, 21202, 21204,
                       21204, 21410, 21409, 21402, 21609, 21604}),
              tokens);
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    OSUtil::KillBlock(block);
}
}  // namespace
