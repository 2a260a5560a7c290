#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

// The column valve map of a hosted column thermostat, seen by a controller of its core: it is kept in
// the module's non-volatile memory over a restart of the program.
namespace
{
constexpr char MODEL[] = "P5111K";
constexpr unsigned ADDRESS = 227;

TEST(PelkoHostFennoColumnTest, TheColumnValveMapIsStoredRefusesARepeatedPositionAndComesBackAfterARestart)
{
    RunningSlaveHost started("PelkoHostFennoColumn", ADDRESS, MODEL);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    {
        RunningHost& host = started.host;
        ChildProcess& program = host.Program();
        HostController controller(host);
        const uint16_t commands = controller.OpenOnceKnown(MODEL, "IN");
        ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
        const std::pair<std::string, std::string> exchanges[] = {
            // Never written: all zero.
            {"CVM?", "RA 00000 CVM \"\",0,0,0,0,0,0,0,0,\"\""},
            {"CVM:MAP?", "RA 00000 CVM:MAP 0,0,0,0,0,0,0,0"},
            {"CVM \"TYPE-A\",1,2,0,0,5,6,0,0,\"left and right\"", "RA 00000 CVM \"TYPE-A\",1,2,0,0,5,6,0,0,\"left and right\""},
            {"CVM?", "RA 00000 CVM \"TYPE-A\",1,2,0,0,5,6,0,0,\"left and right\""},
            // Two places on position 2: refused, the map stays.
            {"CVM \"TYPE-B\",1,2,2,0,0,0,0,0", "RE 32069 CVM \"TYPE-B\",1,2,2,0,0,0,0,0"},
            {"CVM:VTYP?", "RA 00000 CVM:VTYP \"TYPE-A\""},
            // Both texts fill their fields.
            {"CVM \"ABCDEFGHIJKLMNOP\",8,7,6,5,4,3,2,1,\"0123456789abcdefghijklmnopqrstuv\"",
             "RA 00000 CVM \"ABCDEFGHIJKLMNOP\",8,7,6,5,4,3,2,1,\"0123456789abcdefghijklmnopqrstuv\""},
            {"CVM:VTYP?", "RA 00000 CVM:VTYP \"ABCDEFGHIJKLMNOP\""},
            {"CVM:DATA?", "RA 00000 CVM:DATA \"0123456789abcdefghijklmnopqrstuv\""},
            {"CVM:MAP?", "RA 00000 CVM:MAP 8,7,6,5,4,3,2,1"},
            // The valve present is not the one of the map.
            {"CVM:VALID?", "RA 00000 CVM:VALID 0"},
            {"ACT:ACL?", "RA 00000 ACT:ACL -1"},
            {"ACL 3", "RA 00000 ACL 3"},
            {"ACL?", "RA 00000 ACL 3"},
            {"ACT:ACL?", "RA 00000 ACT:ACL 3"},
            {"ACL -1", "RA 00000 ACL -1"},
            {"ACL?", "RA 00000 ACL -1"},
        };
        for (const auto& [line, answer] : exchanges)
            EXPECT_EQ(answer, controller.Ask(commands, line)) << line;
        EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
        EXPECT_EQ(0, host.Stop());
    }

    RunningHost again(started.root, ADDRESS, RunningSlaveHost::Arguments(started.pipe, MODEL));
    ChildProcess& program = again.Program();
    ASSERT_TRUE(again.Ready() && program.WaitForErrorText(HostedCoreStartedLine(MODEL, RunningHost::SERIAL)))
        << program.ErrorOutput();
    HostController controller(again);
    const uint16_t commands = controller.OpenOnceKnown(MODEL, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    EXPECT_EQ("RA 00000 CVM \"ABCDEFGHIJKLMNOP\",8,7,6,5,4,3,2,1,\"0123456789abcdefghijklmnopqrstuv\"",
              controller.Ask(commands, "CVM?"));

    // The column-switching valve comes up from its tag (part number "4710-4120", six positions): a map
    // for it is valid, and the active place follows the valve's position.
    EXPECT_EQ("RA 00000 ACT:POS 1", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 1", 30000));
    EXPECT_EQ("RA 00000 CVM \"4710-4120\",0,1,0,3,0,0,0,0", controller.Ask(commands, "CVM \"4710-4120\",0,1,0,3,0,0,0,0"));
    EXPECT_EQ("RA 00000 CVM:VALID 1", AskUntil(controller, program, commands, "CVM:VALID?", "RA 00000 CVM:VALID 1", 10000));
    EXPECT_EQ("RA 00000 ACT:ACL 2", controller.Ask(commands, "ACT:ACL?"));
    EXPECT_EQ("RA 00000 POS 3", controller.Ask(commands, "POS 3"));
    EXPECT_EQ("RA 00000 ACT:ACL 4", AskUntil(controller, program, commands, "ACT:ACL?", "RA 00000 ACT:ACL 4", 30000));
    EXPECT_EQ("RA 00000 POS 2", controller.Ask(commands, "POS 2"));
    EXPECT_EQ("RA 00000 ACT:ACL -1", AskUntil(controller, program, commands, "ACT:ACL?", "RA 00000 ACT:ACL -1", 30000));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, again.Stop());
    StopHub(started.hub);
}
// The first model takes valves of at most four positions: its own column valve has four, so that it
// comes up without the unsupported-valve error and its map is valid for it.
TEST(PelkoHostFennoColumnTest, TheFirstModelComesUpWithAFourPositionValveThatItsMapFits)
{
    constexpr char FIRST_MODEL[] = "P5110K";
    RunningSlaveHost started("PelkoHostFennoColumnA", ADDRESS + 2, FIRST_MODEL);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(FIRST_MODEL, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    EXPECT_EQ("RA 00000 ACT:POS 1", AskUntil(controller, program, commands, "ACT:POS?", "RA 00000 ACT:POS 1", 30000));
    EXPECT_EQ("RA 00000 CVM \"4710-4120\",4,3,2,1,0,0,0,0", controller.Ask(commands, "CVM \"4710-4120\",4,3,2,1,0,0,0,0"));
    EXPECT_EQ("RA 00000 CVM:VALID 1", AskUntil(controller, program, commands, "CVM:VALID?", "RA 00000 CVM:VALID 1", 10000));
    EXPECT_EQ("RA 00000 ACT:ACL 4", controller.Ask(commands, "ACT:ACL?"));
    EXPECT_EQ("RA 00000 POS 4", controller.Ask(commands, "POS 4"));
    EXPECT_EQ("RA 00000 ACT:ACL 1", AskUntil(controller, program, commands, "ACT:ACL?", "RA 00000 ACT:ACL 1", 30000));
    EXPECT_EQ("RA 00000 STAT \"PRERUN, NO_ANALYSIS, NO_ERROR, NOT_READY, NO_TEST\"", controller.Ask(commands, "STAT?"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
}  // namespace
