#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The stand-in partner of the hosted universal valve's pressure-limit cluster: "~PLDS 1" starts it with the
// next start of the program, it offers its service on the core's broker, and the valve's own cluster,
// whose partner list is "AUTO", uses it like any partner; its trace shows every connection and event.
namespace
{
constexpr char SLAVE_TYPE[] = "P5108K";
const std::string SERVER = "PressureLimitDebugServer received ";
// The bound of a switch that waits for the partner's delay of up to 25 s.
constexpr int SWITCH_WAIT_MS = 60000;

TEST(PelkoHostPressureLimitDebugTest, AfterPLDSAndARestartTheDebugServerIsTheClustersPartner)
{
    RunningSlaveHost started("PelkoHostPressureLimitDebug", 219, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    {
        HostController controller(started.host);
        const uint16_t unit = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        EXPECT_EQ("RA 00000 ACT:POS 1",
                  AskUntil(controller, started.host.Program(), unit, "ACT:POS?", "RA 00000 ACT:POS 1", 30000));
        EXPECT_EQ("RA 00000 ~PLDS 1", controller.Ask(unit, "~PLDS 1"));
    }
    EXPECT_EQ(0, started.host.Stop());

    RunningHost host(started.root, 219, RunningSlaveHost::Arguments(started.pipe, SLAVE_TYPE));
    ChildProcess& program = host.Program();
    ASSERT_TRUE(host.Ready() && program.WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, RunningHost::SERIAL)))
        << program.ErrorOutput();
    for (const char* line : {"bshell 6", "ton", "set PressureLimitDebugServer stream"})
        program.Type(line);
    ASSERT_TRUE(TraceSettingsInForce(program, "PressureLimitDebugServer"));
    HostController controller(host);
    const uint16_t unit = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    EXPECT_EQ("RA 00000 ACT:POS 1", AskUntil(controller, program, unit, "ACT:POS?", "RA 00000 ACT:POS 1", 30000));

    // The cluster leaves the partner and takes it again.
    size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 DPLP \"\"", controller.Ask(unit, "DPLP \"\""));
    EXPECT_TRUE(program.WaitForErrorTextAfter(SERVER + "disconnect from ", from)) << program.ErrorOutput().substr(from);
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 DPLP \"AUTO\"", controller.Ask(unit, "DPLP \"AUTO\""));
    EXPECT_TRUE(program.WaitForErrorTextAfter(SERVER + "connect from ", from)) << program.ErrorOutput().substr(from);

    // A switch of the valve asks the partner to reduce the flow, which it answers after its delay of 10 to
    // 25 s; only then does the valve switch and restore the flow.
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 POS 3", controller.Ask(unit, "POS 3"));
    size_t at = from;
    for (const std::string& step :
         {SERVER + "RS_EV_REDUCE_FLOW with pressure ", std::string(" and starts timeout"),
          std::string("PressureLimitDebugServer sends RS_EV_FLOW_DONE to "), SERVER + "RS_EV_SET_LIMIT with pressure ",
          SERVER + "RS_EV_RESTORE_FLOW with pressure "})
    {
        ASSERT_TRUE(program.WaitForErrorTextAfter(step, at, SWITCH_WAIT_MS)) << step << "\n"
                                                                             << program.ErrorOutput().substr(from);
        at = program.ErrorOutput().find(step, at) + step.size();
    }
    EXPECT_EQ("RA 00000 ACT:POS 3", AskUntil(controller, program, unit, "ACT:POS?", "RA 00000 ACT:POS 3", 30000));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
}  // namespace
