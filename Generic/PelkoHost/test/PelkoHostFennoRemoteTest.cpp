#include "RemoteTempModule.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// The column thermostat's remote temperature from another module on the bus: a stand-in module on the
// test's hub offers "RemoteTemp"; the thermostat's core connects to it once a controller names it, asks
// it every 5 s, and a zone on the remote temperature takes its answers as the setpoint. When the module
// leaves the bus the zone has no setpoint until the module is back.
namespace
{
constexpr char MODEL[] = "P5111K";
const std::string SERIAL = "DEAAB12342";
// Not-ready bit 19: a zone is on the remote temperature while there is none ("TempPartner").
constexpr long TEMP_PARTNER = 1L << 19;
// The polls are 5000 ms apart: in the 21 s after one, four more come when the program keeps its time,
// and at least three on a loaded machine; a fifth would be early.
constexpr int POLL_WINDOW_MS = 21000;

bool TempPartnerNotReady(HostController& controller, uint16_t unit)
{
    const std::string answer = controller.Ask(unit, "ACT:NRDY?");
    const size_t blank = answer.rfind(' ');
    return blank != std::string::npos && (std::atol(answer.c_str() + blank + 1) & TEMP_PARTNER) != 0;
}

TEST(PelkoHostFennoRemoteTest, AZoneOnTheRemoteTemperatureFollowsTheOtherModulesAnswersUntilItLeaves)
{
    RunningSlaveHost started("PelkoHostFennoRemote", 198, MODEL);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    ChildProcess& program = started.host.Program();
    HostController controller(started.host);
    const uint16_t unit = controller.OpenOnceKnown(MODEL, "IN");
    ASSERT_NE(HostController::REFUSED, unit) << program.ErrorOutput();
    const auto askUntil = [&](const std::string& line, const std::string& wanted) {
        return AskUntil(controller, program, unit, line, wanted, RemoteTempModule::WAIT_MS);
    };
    // The setpoint process's trace on the console; the thermostat's core is the program's sixth block.
    for (const char* line : {"bshell 6", "ton", "set FennoSetpoint stream"})
        program.Type(line);
    ASSERT_TRUE(TraceSettingsInForce(program, "FennoSetpoint"));
    size_t from = program.ErrorOutput().size();
    const auto traced = [&](const std::string& line) {
        const bool seen = program.WaitForErrorTextAfter(line, from);
        from = seen ? program.ErrorOutput().find(line, from) : from;
        return seen;
    };

    // The left zone on the remote temperature before there is one: no setpoint, not ready.
    EXPECT_EQ("RA 00000 TEMP 40.0", controller.Ask(unit, "TEMP 40"));
    EXPECT_EQ("RA 00000 LRT 1", controller.Ask(unit, "LRT 1"));
    EXPECT_EQ("RA 00000 ACT:SETL -274.0", askUntil("ACT:SETL?", "RA 00000 ACT:SETL -274.0"));
    EXPECT_TRUE(traced("FennoSetpoint, left remote temp enabled"));
    EXPECT_TRUE(WaitUntil([&] { return TempPartnerNotReady(controller, unit); }));

    TestFolder moduleRoot("PelkoHostFennoRemoteModule");
    auto module = std::make_unique<RemoteTempModule>(moduleRoot, started.pipe, SERIAL);
    ASSERT_TRUE(module->Started());
    ASSERT_TRUE(module->Answer(3050));
    // The controller names the module as the server of the core's client; the core's broker may not know
    // the module yet, and connects once it does.
    const std::string setup = "REMOTECLIENT:SETUP \"RemoteTemp\",\"" + module->Id() + "\"";
    EXPECT_EQ("RA 00000 " + setup, controller.Ask(unit, setup));
    ASSERT_TRUE(module->AwaitConnection()) << module->Node().Output() << program.ErrorOutput();
    ASSERT_TRUE(module->AwaitRequest(1)) << module->Node().Output();
    EXPECT_EQ("RA 00000 ACT:REMT 30.50", askUntil("ACT:REMT?", "RA 00000 ACT:REMT 30.50"));
    EXPECT_TRUE(traced("FennoSetpoint, remote temp service open"));
    EXPECT_TRUE(traced("FennoSetpoint, remote temp available"));
    EXPECT_EQ("RA 00000 ACT:SETL 30.5", controller.Ask(unit, "ACT:SETL?"));
    // Not separated: the right zone takes the left one's setpoint.
    EXPECT_EQ("RA 00000 ACT:SETR 30.5", controller.Ask(unit, "ACT:SETR?"));
    EXPECT_TRUE(WaitUntil([&] { return !TempPartnerNotReady(controller, unit); }));

    // The polling period, counted on the module's side.
    const uint64_t counted = module->Requests();
    EXPECT_FALSE(module->AwaitRequest(counted + 5, POLL_WINDOW_MS)) << module->Node().Output();
    EXPECT_GE(module->Requests(), counted + 3) << module->Node().Output();

    // An answer beyond the model's highest setpoint is limited to it; the zone's own setpoint is kept
    // meanwhile and changes nothing.
    ASSERT_TRUE(module->Answer(12345));
    EXPECT_EQ("RA 00000 ACT:REMT 110.00", askUntil("ACT:REMT?", "RA 00000 ACT:REMT 110.00"));
    EXPECT_EQ("RA 00000 ACT:SETL 110.0", controller.Ask(unit, "ACT:SETL?"));
    EXPECT_EQ("RA 00000 TEMP 45.0", controller.Ask(unit, "TEMP 45"));
    EXPECT_EQ("RA 00000 ACT:SETL 110.0", controller.Ask(unit, "ACT:SETL?"));

    // The module leaves the bus: the service closes, there is no remote temperature and so no setpoint.
    EXPECT_EQ(0, module->Leave());
    EXPECT_EQ("RA 00000 ACT:REMT -274.00", askUntil("ACT:REMT?", "RA 00000 ACT:REMT -274.00"));
    EXPECT_EQ("RA 00000 ACT:SETL -274.0", controller.Ask(unit, "ACT:SETL?"));
    EXPECT_TRUE(traced("FennoSetpoint, remote temp service closed"));
    EXPECT_TRUE(WaitUntil([&] { return TempPartnerNotReady(controller, unit); }));

    // Back on the bus, the module is the configured server again: the core connects anew and polls.
    module = std::make_unique<RemoteTempModule>(moduleRoot, started.pipe, SERIAL);
    ASSERT_TRUE(module->Started());
    ASSERT_TRUE(module->Answer(2500));
    ASSERT_TRUE(module->AwaitConnection()) << module->Node().Output() << program.ErrorOutput();
    EXPECT_EQ("RA 00000 ACT:SETL 25.0", askUntil("ACT:SETL?", "RA 00000 ACT:SETL 25.0"));
    EXPECT_TRUE(traced("FennoSetpoint, remote temp service open"));
    EXPECT_TRUE(traced("FennoSetpoint, remote temp available"));
    EXPECT_TRUE(WaitUntil([&] { return !TempPartnerNotReady(controller, unit); }));
    // Off the remote temperature, the zone has its own setpoint again.
    EXPECT_EQ("RA 00000 LRT 0", controller.Ask(unit, "LRT 0"));
    EXPECT_EQ("RA 00000 ACT:SETL 45.0", askUntil("ACT:SETL?", "RA 00000 ACT:SETL 45.0"));

    EXPECT_EQ(0, module->Leave());
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, started.host.Stop());
    StopHub(started.hub);
}
}  // namespace
