#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "TorvilanController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The hosted solvent and valve module's solvent selection valve and purge pump, driven by a controller on
// port 9100 through the module's core: commands on its IN unit, events on its EV unit, the simulated
// hardware answering.
namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";

struct RunningTorvilan : RunningSlaveHost
{
    explicit RunningTorvilan(const char* name) : RunningSlaveHost(name, 214, SLAVE_TYPE)
    {
        if (ready)
        {
            controller = std::make_unique<TorvilanController>(host);
            ready = controller->Opened();
        }
    }
    ~RunningTorvilan() { StopHub(hub); }

    std::unique_ptr<TorvilanController> controller;
};

TEST(PelkoHostTorvilanHardwareTest, TheSelectionValveStartsUpAndSwitchesItsSelectorsWithAnEventOnEveryChange)
{
    RunningTorvilan torvilan("PelkoHostTorvilanSSV");
    ASSERT_TRUE(torvilan.ready) << torvilan.host.Program().ErrorOutput();
    ChildProcess& program = torvilan.host.Program();
    TorvilanController& module = *torvilan.controller;
    // The start-up drives both selectors to their set points (0): the first confirmed positions.
    EXPECT_EQ("RA 00000 ACT:SSVB 0", module.AskUntil(program, "ACT:SSVB?", "RA 00000 ACT:SSVB 0"));
    EXPECT_EQ("RA 00000 ACT:SSVA 0", module.Ask("ACT:SSVA?"));
    EXPECT_EQ("0", module.NextEvent("EV 23004"));
    EXPECT_EQ("0", module.NextEvent("EV 23005"));
    module.ExpectAnswers({{"SSVA 1", "RA 00000 SSVA 1"}, {"SSVB 1", "RA 00000 SSVB 1"}, {"SSVA?", "RA 00000 SSVA 1"}});
    EXPECT_EQ("RA 00000 ACT:SSVB 1", module.AskUntil(program, "ACT:SSVB?", "RA 00000 ACT:SSVB 1"));
    EXPECT_EQ("RA 00000 ACT:SSVA 1", module.Ask("ACT:SSVA?"));
    EXPECT_EQ("1", module.NextEvent("EV 23004"));
    EXPECT_EQ("1", module.NextEvent("EV 23005"));
    // The same set point again switches nothing that an event would show; the next change does.
    module.ExpectAnswers({{"SSVA 1", "RA 00000 SSVA 1"}, {"SSVA 0", "RA 00000 SSVA 0"}});
    EXPECT_EQ("RA 00000 ACT:SSVA 0", module.AskUntil(program, "ACT:SSVA?", "RA 00000 ACT:SSVA 0"));
    EXPECT_EQ("0", module.NextEvent("EV 23004"));
    module.ExpectAnswers({{"ACT:SSV:LCKR?", "RA 00000 ACT:SSV:LCKR \"\""}});
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
}

TEST(PelkoHostTorvilanHardwareTest, ThePurgePumpIsSwitchedOnAndPurgesThroughTheEventControllersRules)
{
    RunningTorvilan torvilan("PelkoHostTorvilanPump");
    ASSERT_TRUE(torvilan.ready) << torvilan.host.Program().ErrorOutput();
    ChildProcess& program = torvilan.host.Program();
    TorvilanController& module = *torvilan.controller;
    EXPECT_EQ("RA 00000 ACT:PPMP 0", module.AskUntil(program, "ACT:PPMP?", "RA 00000 ACT:PPMP 0"));
    // The events unit starts with the stored state events, the pump's among them: off.
    EXPECT_EQ("0", module.NextEvent("ES 23020"));
    // A volume taken from an empty LOVO pumps nothing and is accepted.
    module.ExpectAnswers({{"PPMP:VOL -1", "RA 00000 PPMP:VOL -1.00"},
                          {"ACT:PPMP?", "RA 00000 ACT:PPMP 0"},
                          {"PPMP 1", "RA 00000 PPMP 1"}});
    EXPECT_EQ("RA 00000 ACT:PPMP 1", module.AskUntil(program, "ACT:PPMP?", "RA 00000 ACT:PPMP 1"));
    // Each state of the pump has its state event as the pump enters it: initialising, then on.
    EXPECT_EQ("0", module.NextEvent("ES 23021"));
    EXPECT_EQ("0", module.NextEvent("ES 23022"));
    // One stroke at the default 3 ml/min: busy with the purge's flow (shown in the parameter's own
    // format) until the reply, a second purge refused meanwhile; then on again.
    module.ExpectAnswers({{"PPMP:VOL 0.5", "RA 00000 PPMP:VOL 0.50"},
                          {"ACT:PPMP?", "RA 00000 ACT:PPMP 3"},
                          {"ACT:PPMP:FLOW?", "RA 00000 ACT:PPMP:FLOW 3.0"},
                          {"PPMP:VOL 0.5", "RE 23028 PPMP:VOL 0.50"}});
    EXPECT_EQ("RA 00000 ACT:PPMP 1", module.AskUntil(program, "ACT:PPMP?", "RA 00000 ACT:PPMP 1"));
    EXPECT_EQ("0", module.NextEvent("ES 23023"));
    EXPECT_EQ("0", module.NextEvent("ES 23022"));
    module.ExpectAnswers({{"ACT:PPMP:FLOW?", "RA 00000 ACT:PPMP:FLOW 0.0"}, {"PPMP 0", "RA 00000 PPMP 0"}});
    EXPECT_EQ("RA 00000 ACT:PPMP 0", module.AskUntil(program, "ACT:PPMP?", "RA 00000 ACT:PPMP 0"));
    EXPECT_EQ("0", module.NextEvent("ES 23020"));
    // A timed purge is kept in the time table in the pump's own form, with and without its flow.
    module.ExpectAnswers({{"AT:PPMP:VOL 1.00,0.5", "RA 00000 AT:PPMP:VOL 1.00,0.50"},
                          {"AT:PPMP:VOL 2.00,0.5,2", "RA 00000 AT:PPMP:VOL 2.00,0.50,2.0"},
                          {"AT:PPMP:VOL? 2.00", "RA 00000 AT:PPMP:VOL 2.00,0.50,2.0"},
                          {"AT:PPMP:VOL:DEL", "RA 00000 AT:PPMP:VOL:DEL "},
                          {"AT:PPMP:VOL? 1.00", "RE 00304 AT:PPMP:VOL 1.00"}});
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
}
TEST(PelkoHostTorvilanHardwareTest, ATimedPurgeReachesThePumpInARunWithoutItsTime)
{
    RunningTorvilan torvilan("PelkoHostTorvilanTimedPurge");
    ASSERT_TRUE(torvilan.ready) << torvilan.host.Program().ErrorOutput();
    ChildProcess& program = torvilan.host.Program();
    TorvilanController& module = *torvilan.controller;
    EXPECT_EQ("RA 00000 ACT:PPMP 0", module.AskUntil(program, "ACT:PPMP?", "RA 00000 ACT:PPMP 0"));
    EXPECT_EQ("RA 00000 PPMP 1", module.Ask("PPMP 1"));
    EXPECT_EQ("RA 00000 ACT:PPMP 1", module.AskUntil(program, "ACT:PPMP?", "RA 00000 ACT:PPMP 1"));
    // The host's own module cores take part in the analysis: their start-ups end too.
    HostController host(torvilan.host);
    const uint16_t first = host.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    const uint16_t second = host.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, first);
    ASSERT_NE(HostController::REFUSED, second);
    EXPECT_EQ("RA 00000 ~TRIG 4", host.Ask(second, "~TRIG 4"));
    ASSERT_TRUE(EndTheStartUpWithTheRobotReady(host, first));
    for (const uint16_t core : {first, second})
        host.ExpectAnswers(core, {{"COSY:NEW 8", "RA 00000 COSY:NEW 8"},
                                  {"COSY:ISEQ 8,'RUN'", "RA 00000 COSY:ISEQ 8,\"RUN\""},
                                  {"MAIN 8", "RA 00000 MAIN 8"}});
    // One stroke at 2 ml/min a moment into the run; every core's main list starts it.
    module.ExpectAnswers({{"AT:PPMP:VOL 0.01,0.5,2", "RA 00000 AT:PPMP:VOL 0.01,0.50,2.0"},
                          {"COSY:NEW 8", "RA 00000 COSY:NEW 8"},
                          {"COSY:ISEQ 8,'RUN'", "RA 00000 COSY:ISEQ 8,\"RUN\""},
                          {"MAIN 8", "RA 00000 MAIN 8"},
                          {"STRT", "RA 00000 STRT"}});
    // The time table hands the pump the entry without its time: a purge at the entry's flow (with the time
    // left in, the flow would stand in the volume's place), then the pump is on again.
    EXPECT_FALSE(module.NextEvent("ES 23023").empty()) << "the pump's busy state";
    EXPECT_EQ("RA 00000 ACT:PPMP:FLOW 2.0", module.Ask("ACT:PPMP:FLOW?"));
    EXPECT_EQ("RA 00000 ACT:PPMP 1", module.AskUntil(program, "ACT:PPMP?", "RA 00000 ACT:PPMP 1"));
    EXPECT_EQ("RA 00000 ACT:PPMP:FLOW 0.0", module.Ask("ACT:PPMP:FLOW?"));
    EXPECT_EQ("RA 00000 STPR", module.Ask("STPR"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
}
}  // namespace
