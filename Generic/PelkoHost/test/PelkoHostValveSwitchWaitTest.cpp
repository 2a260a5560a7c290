#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <string>

// The switch wait of the hosted solvent and valve module's first valve: "VLV1:WST" from a controller on
// port 9100 waits the time of "VLV1:WTME" and then completes, traced under the valve's scope; the
// instruction of a sequencer list of the controller that runs it gets its sync only once the wait is over.
namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";
const std::string DONE = "valve switch wait done";

TEST(PelkoHostValveSwitchWaitTest, TheSwitchWaitCompletesAfterItsTime)
{
    RunningSlaveHost started("PelkoHostValveSwitchWait", 242, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    // The list's instruction elements trace the arrival of their syncs.
    for (const char* line :
         {"bshell 6", "ton", "set RotaryValve stream", "set CosyElemIpar stream", "set CosyElemIseq stream"})
        program.Type(line);
    ASSERT_TRUE(TraceSettingsInForce(program, "CosyElemIseq"));

    HostController controller(host);
    const uint16_t unit = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit) << program.ErrorOutput();
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 1", AskUntil(controller, program, unit, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 1", 30000));
    EXPECT_EQ("RA 00000 VLV1:WTME 0.200", controller.Ask(unit, "VLV1:WTME 0.2"));

    // A wait sent on its own.
    size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 VLV1:WST", controller.Ask(unit, "VLV1:WST"));
    EXPECT_TRUE(program.WaitForErrorTextAfter(DONE, from)) << program.ErrorOutput().substr(from);

    // A wait in a list.
    const std::string idle = controller.Ask(unit, "COSY:STAT?");
    from = program.ErrorOutput().size();
    controller.ExpectAnswers(unit, {
                                       {"COSY:NEW 7", "RA 00000 COSY:NEW 7"},
                                       {"COSY:ISEQ 7,'VLV1:WST'", "RA 00000 COSY:ISEQ 7,\"VLV1:WST\""},
                                       {"COSY:STRT 7", "RA 00000 COSY:STRT 7"},
                                   });
    EXPECT_EQ(idle, AskUntil(controller, program, unit, "COSY:STAT?", idle, 10000));
    // The valve traces the wait's end before it sends the sync, and both lines go through the core's trace
    // process in order.
    const std::string synced = "'VLV1:WST' - sync ";
    ASSERT_TRUE(program.WaitForErrorTextAfter(synced, from)) << program.ErrorOutput().substr(from);
    EXPECT_LT(program.ErrorOutput().find(DONE, from), program.ErrorOutput().find(synced, from))
        << program.ErrorOutput().substr(from);
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
}  // namespace
