#include "ControllerShell.h"
#include "CoreEventController.h"
#include "RunningHost.h"
#include "RunningHub.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <regex>
#include <string>
#include <thread>

// The cluster valve of the remote-interface connector is hosted in debug programs only: a first start
// writes the version files, the forced debug revision is written as its users write it, and the next
// start hosts the valve named on the command line in a core of its own.
namespace
{
constexpr char SLAVE_TYPE[] = "P5101K";

// Bit 126 of the not-ready words, set or clear: the valve's supply is missing ("DQN vout").
LineTest SupplyNotReady(bool set)
{
    return [set](const std::string& line) {
        std::smatch parts;
        static const std::regex word("EV 10183, [0-9]+, (-?[0-9]+)");
        return std::regex_match(line, parts, word) && ((std::stoll(parts[1]) & 0x40000000LL) != 0) == set;
    };
}

TEST(PelkoHostDQNValveTest, ADebugProgramHostsTheValveWhichSwitchesItsRegisterBits)
{
    RunningSlaveHost started("PelkoHostDQNValve", 155, SLAVE_TYPE, true);
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    ASSERT_TRUE(started.ready) << TestFolder::Read(started.root.Path() + "/AssertionBufferPC.txt");
    // The valve's core is the program's sixth block.
    program.Type("bshell 6");
    program.Type("ton");
    program.Type("set DQNClusterValve stream");
    ASSERT_TRUE(TraceSettingsInForce(program, "DQNClusterValve"));
    // The rotary valve's traces tell when it was taken into service and what its positions did.
    for (const char* valveScope : {"RotaryValve", "RotaryValveMode", "RotaryValveModeDummy", "RotaryValveModeNormal"})
    {
        program.Type(std::string("set ") + valveScope + " stream");
        ASSERT_TRUE(TraceSettingsInForce(program, valveScope));
    }
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    // Bits 4 and 6 are set at the start; bit 0 is valve A, bit 1 valve B.
    controller.ExpectAnswers(commands, {
                                           {"~DCV:STAT?", "RA 00000 ~DCV:STAT 80,0"},
                                           {"~DCV:POS 0,1", "RA 00000 ~DCV:POS 0,1"},
                                           {"~DCV:STAT?", "RA 00000 ~DCV:STAT 81,0"},
                                           {"~DCV:POS 1,1", "RA 00000 ~DCV:POS 1,1"},
                                           {"~DCV:STAT?", "RA 00000 ~DCV:STAT 83,0"},
                                           {"~DCV:POS 0,0", "RA 00000 ~DCV:POS 0,0"},
                                           {"~DCV:STAT?", "RA 00000 ~DCV:STAT 82,0"},
                                       });
    for (const char* position : {"A2", "B2", "A1"})
        EXPECT_TRUE(program.WaitForErrorText(std::string("DQNValveMain::moveValveDirect -> switching to pos ") + position))
            << program.ErrorOutput();
    // The test blocks keep a text of up to 20 bytes; a shorter one leaves nothing of the one before.
    const struct
    {
        const char* call;
        const char* lines;
    } tests[] = {
        {"call NVRamTestDqnSlave(1, \"flash text\")", "NVRamTestDqnSlave: Written 1 flash text\nNVRamTestDqnSlave: Read 1 flash text\n"},
        {"call NVRamTestDqnSlave(0, \"abcdefghijklmnopqrstuvwxyz\")",
         "NVRamTestDqnSlave: Written 0 abcdefghijklmnopqrst\nNVRamTestDqnSlave: Read 0 abcdefghijklmnopqrst\n"},
        {"call NVRamTestDqnSlave(0, \"ab\")", "NVRamTestDqnSlave: Written 0 ab\nNVRamTestDqnSlave: Read 0 ab\n"},
        {"call NVRamTestDqnSlave(1)", "NVRamTestDqnSlave: Read 1 flash text\n"},
    };
    for (const auto& each : tests)
    {
        SCOPED_TRACE(each.call);
        const size_t from = program.ErrorOutput().size();
        program.Type(each.call);
        EXPECT_TRUE(program.WaitForErrorTextAfter(each.lines, from)) << program.ErrorOutput().substr(from);
    }

    // The valve's supply is the module's 24 V output, off by default: the valve is not ready until the
    // output is on, and again once it goes off, with error 11121.
    CoreEventController valve(host, SLAVE_TYPE);
    HostController module(host);
    const uint16_t moduleUnit = module.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, moduleUnit);
    // The valves' machines report their positions as state events: B1 39002, B2 39003, A2 39001.
    EXPECT_EQ("RA 00000 ~DCV:POS 1,0", valve.Ask("~DCV:POS 1,0", Matches("ES 39002.*")));
    EXPECT_EQ("RA 00000 ~DCV:POS 1,1", valve.Ask("~DCV:POS 1,1", Matches("ES 39003.*")));
    EXPECT_EQ("RA 00000 ~DCV:POS 0,1", valve.Ask("~DCV:POS 0,1", Matches("ES 39001.*")));
    EXPECT_EQ("RA 00000 ~DCV:POS 0,0", valve.Ask("~DCV:POS 0,0", Matches("ES 39000.*")));
    module.ExpectAnswers(moduleUnit, {{"DQN:V24 1", "RA 00000 DQN:V24 1"}});
    EXPECT_EQ("RA 00000 ~DCV:STAT 82,0", valve.Ask("~DCV:STAT?", SupplyNotReady(false)));
    module.ExpectAnswers(moduleUnit, {{"DQN:V24 0", "RA 00000 DQN:V24 0"}});
    EXPECT_EQ("RA 00000 ~DCV:STAT 82,0", valve.Ask("~DCV:STAT?", Matches("EE 11121.*")));
    EXPECT_EQ("RA 00000 ~DCV:STAT 82,0", valve.Ask("~DCV:STAT?", SupplyNotReady(true)));

    // The host's rotary valve comes up from its fixed tag data with the host as its drive: its init's
    // switch reaches the host as an encoder value. Until then the valve is not in service and a position
    // given to it is replaced by the defaults a newly found valve gets, so the command waits for it.
    ASSERT_TRUE(program.WaitForErrorText("DQNValveMain::moveValveToPos -> switching to position 1\n"))
        << program.ErrorOutput();
    EXPECT_EQ("RA 00000 ACT:POS 1", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 1", 30000));
    const size_t beforeSwitch = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 POS 2", controller.Ask(commands, "POS 2"));
    EXPECT_TRUE(program.WaitForErrorTextAfter("DQNValveMain::moveValveToPos -> switching to position 2\n", beforeSwitch))
        << program.ErrorOutput().substr(beforeSwitch);
    EXPECT_EQ("RA 00000 ACT:POS 2", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 2", 10000))
        << program.ErrorOutput();

    // The simulated partner's request goes the partners' way: without a partner there is no connection
    // to "ValvePath" to switch through.
    controller.ExpectAnswers(commands, {{"~DCV:SIM_POS 1,1", "RA 00000 ~DCV:SIM_POS 1,1"}});
    EXPECT_TRUE(program.WaitForErrorText("DQNValveMain::sigHandler(RemoteDqnValvePosSig) -> received\n"
                                         "DQNValveMain::sigHandler(RemoteDqnValvePosSig) -> ValvePath connection is not "
                                         "valid ignoring switch signal"))
        << program.ErrorOutput();

    // The module's fraction collector is a partner on "DqnValvePos": its client connects to the valve's
    // host, which connects to its own valve's "ValvePath" server; a request then runs prepare, request
    // and done there (the simulated partner's request, as the collector keeps its valve at position 1,
    // where its connection puts it).
    const size_t beforePartner = program.ErrorOutput().size();
    size_t at = beforePartner;
    const auto inOrder = [&](std::initializer_list<const char*> steps) {
        for (const char* step : steps)
        {
            ASSERT_TRUE(program.WaitForErrorTextAfter(step, at)) << step << " in\n" << program.ErrorOutput().substr(beforePartner);
            at = program.ErrorOutput().find(step, at);
        }
    };
    const std::string setup = "REMOTECLIENT:SETUP \"DqnValvePos\",\"" + std::string(SLAVE_TYPE) + ":" + host.Serial() + "\"";
    EXPECT_EQ("RA 00000 " + setup, module.Ask(moduleUnit, setup));
    inOrder({"DQNValveMain::sigHandler(RequestConnectSig) -> connection received",
             "DQNValveMain::sigHandler(RequestConnectSig) -> connecting RS_VALVE_PATH",
             "DQNValveMain::sigHandler(RequestConnectSig) -> connection accepted"});
    controller.ExpectAnswers(commands, {{"~DCV:SIM_POS 1,1", "RA 00000 ~DCV:SIM_POS 1,1"}});
    inOrder({"DQNValveMain::sigHandler(RemoteDqnValvePosSig) -> received",
             "DQNValveMain::sigHandler(RemoteDqnValvePosSig) -> ValvePath connection is valid",
             "DQNValveMain::triggerRotaryValveRS -> now prepare switching, RS_EV_PREPARE_SWITCH",
             "DQNValveMain::sigHandler(RemoteValvePositionSig) -> RS_EV_SWITCH_READY",
             "DQNValveMain::sigHandler(RemoteValvePositionSig) -> RS_EV_SWITCH_DONE, switching time: "});
    EXPECT_TRUE(std::regex_search(program.ErrorOutput().substr(at), std::regex("^[^\n]*switching time: [0-9]+ ms\n")))
        << program.ErrorOutput().substr(at);
    // The last partner leaving disconnects "ValvePath".
    const std::string teardown = "REMOTECLIENT:TEARDOWN \"DqnValvePos\"";
    EXPECT_EQ("RA 00000 " + teardown, module.Ask(moduleUnit, teardown));
    inOrder({"DQNValveMain::sigHandler(DisconnectSig) -> received",
             "DQNValveMain::sigHandler(DisconnectSig) -> no DQN remote partner left, send disconnect to RS_VALVE_PATH"});

    // Bit 0x80 of the valve register (0x400200B4) tells of the leak sensor; its readings then check the
    // converter, whose bit 0x20 each check finds set and clears.
    controller.ExpectAnswers(commands, {{"~FPGA 131252,208", "RA 00000 ~FPGA 131252,208"}});
    EXPECT_TRUE(program.WaitForErrorText("DQNValveMain::sigHandler(TimeOverSignal): LeakSensor present"))
        << program.ErrorOutput();
    controller.ExpectAnswers(commands, {{"~FPGA 131252,240", "RA 00000 ~FPGA 131252,240"}});
    EXPECT_EQ("RA 00000 ~DCV:STAT 208,0",
              AskUntil(controller, program, commands, "~DCV:STAT?", "RA 00000 ~DCV:STAT 208,0", 10000));
    // The hidden converter command is there; the valve's core has no converter channels of its own.
    EXPECT_EQ("RE 00502 ~ADC 2", controller.Ask(commands, "~ADC? 2"));

    // A converter whose bit stays set over eleven checks in a row has failed. Each leak-sensor reading
    // (every 100 ms) checks and clears the bit, and a check that finds it clear starts the count anew: a
    // stuck converter is played by setting the bit again and again, as fast as the core answers, so that
    // the checks find it set on a loaded machine too. The failure is the valve's permanent error with
    // the count of checks.
    std::atomic<bool> failed = false;
    std::thread stuckConverter([&] {
        HostController converter(host);
        const uint16_t unit = converter.OpenOnceKnown(SLAVE_TYPE, "IN");
        while (!failed && unit != HostController::REFUSED && converter.Ask(unit, "~FPGA 131252,240") != "")
        {
        }
    });
    EXPECT_TRUE(WaitUntil([&] { return StateOf(program, "DQNClusterValveAdcSTM") == "DQNClusterValveAdcFailed"; },
                          "the converter's failure"));
    failed = true;
    stuckConverter.join();
    EXPECT_TRUE(ConditionTrue(program, 294));
    (void)valve.Ask("~DCV:STAT?", Matches("EE 39024, [0-9]+, 11"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC"));
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
    StopHub(started.hub);
}


// The connector's report of an attached valve starts its core, the report of its removal stops it.
TEST(PelkoHostDQNValveTest, TheConnectorsSlaveReportStartsAndStopsTheValvesCore)
{
    const std::string pipe = "HostDQNValveSignal-" + std::to_string(getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostDQNValveSignal");
    ASSERT_TRUE(ForceDebugRevision(root, 157, pipe));
    RunningHost host(root, 157, {"/PIPE", pipe});
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    program.Type(std::string("call DQNSignalSlave(\"") + SLAVE_TYPE + "\", \"" + RunningHost::SERIAL + "\")");
    ASSERT_TRUE(program.WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, RunningHost::SERIAL)))
        << TestFolder::Read(root.Path() + "/AssertionBufferPC.txt") << program.ErrorOutput();
    {
        HostController controller(host);
        const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
        controller.ExpectAnswers(commands, {{"~DCV:STAT?", "RA 00000 ~DCV:STAT 80,0"}});
    }
    program.Type("call DQNSignalSlave()");
    EXPECT_TRUE(program.WaitForErrorText("DQNSignalSlave: sent remove-info to CoreManagement")) << program.ErrorOutput();
    EXPECT_TRUE(program.WaitForErrorText("DINI: (6) send to DQNValveMain")) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC"));
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
    StopHub(hub);
}
}  // namespace
