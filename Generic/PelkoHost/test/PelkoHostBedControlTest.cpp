#include "EventLine.h"
#include "SimulatedDrawer.h"
#include "RobotReadyHost.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/wait.h>

// The bed control in the running program, seen from outside over port 9100 on the robot's core: a drawer
// pulled out while locked loses its lock with an error event and a line of its lock log, the lock counter
// counts the locks of a drawer without holder, a rack tag logs each change of its tag data, and the
// end-of-analysis checks refuse the stop they ask for.
namespace
{
class PelkoHostBedControlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(bed.Ready()); }

    TestFolder root{std::string("PelkoHostBedControl") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    RobotReadyHost bed{root};
    RunningHost& host = bed.host;
    HostController& controller = bed.controller;
    const uint16_t input = bed.Input();
};

TEST_F(PelkoHostBedControlTest, ADrawerPulledOutWhileLockedLosesItsLockWithAnError)
{
    const uint16_t events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, events);
    // Drawers 2 and 3 start simulated and in.
    ASSERT_EQ("RA 00000 ACT:BED:DRAWERS 0,0,1,0,1,0",
              AskUntil(controller, host.Program(), input, "ACT:BED:DRAWERS?", "RA 00000 ACT:BED:DRAWERS 0,0,1,0,1,0"));
    // The counter counts a lock of a drawer without holder: a second lock of the holder adds nothing, a
    // lock after the forced unlock does.
    const auto lockCount = [&](const std::string& digits) {
        return AskUntil(controller, host.Program(), input, "~BED:DRAWER:LOCK?", "RA 00000 ~BED:DRAWER:LOCK " + digits);
    };
    for (const char* line : {"~BED:DRAWER:LOCK 3,1", "~BED:DRAWER:LOCK 3,1", "~BED:DRAWER:LOCK 3,0"})
        EXPECT_EQ(std::string("RA 00000 ") + line, controller.Ask(input, line));
    EXPECT_EQ("RA 00000 ~BED:DRAWER:LOCK 0,0,0", lockCount("0,0,0"));
    EXPECT_EQ("RA 00000 ~BED:DRAWER:LOCK 3,1", controller.Ask(input, "~BED:DRAWER:LOCK 3,1"));
    EXPECT_EQ("RA 00000 ~BED:DRAWER:LOCK 0,0,1", lockCount("0,0,1"));
    const std::string counted = "RA 00000 ACT:CNT \"PTB_LOCK3_CNT\",2,2,0";
    EXPECT_EQ(counted, AskUntil(controller, host.Program(), input, "ACT:CNT? \"PTB_LOCK3_CNT\"", counted));

    // Pulled out: the error names the drawer, the lock is gone and logged so.
    EXPECT_EQ("RA 00000 ~BED:SIM:DRAWER 3,0,1,0", controller.Ask(input, "~BED:SIM:DRAWER 3,0,1,0"));
    EXPECT_TRUE(NextEvent(controller, events, "^EE 29799, [0-9]+, 3$"));
    EXPECT_EQ("RA 00000 ~BED:DRAWER:LOCK 0,0,0", controller.Ask(input, "~BED:DRAWER:LOCK?"));
    EXPECT_EQ(counted, controller.Ask(input, "ACT:CNT? \"PTB_LOCK3_CNT\""));
    const std::string locks = controller.DiagBuffer(input, "PTB_LOCK3");
    EXPECT_TRUE(std::regex_search(locks, std::regex("\n[0-9]+, 0, removed while locked\n[0-9]+, 1, DeviceBedControl, [0-9]+\n")))
        << locks;
    host.Stop();
}

// A simulated rack comes in with its drawer and goes with it: each change of the rack's tag data is a
// line of the rack's log, the rack's arrival also its tag code.
TEST_F(PelkoHostBedControlTest, ARackTagLogsEachChangeOfItsTagData)
{
    const uint16_t events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, events);
    // Drawer 1 comes in simulated with a tagged rack.
    ASSERT_TRUE(PushDrawerOneWithATaggedRack(controller, host.Program(), input, events));
    EXPECT_EQ("RA 00000 ~BED:SIM:DRAWER 1,0,1,0", controller.Ask(input, "~BED:SIM:DRAWER 1,0,1,0"));
    EXPECT_TRUE(NextEvent(controller, events, "^EV 29700, [0-9]+, 11$"));
    // Newest first: gone with the drawer, then present with it.
    const std::string log = controller.DiagBuffer(input, "PTB_D1C1");
    EXPECT_TRUE(std::regex_search(log, std::regex("\n[0-9]+, 0,TagData-Update,SIM NOT PRESENT\n(.*\n)*[0-9]+, 1,TagData-Update,SIM present\n")))
        << log;
    host.Stop();
}
}  // namespace

namespace
{
// The end-of-analysis checks of the bed and of the robot with drawers locked and the robot away from home:
// each answers what is not ready, and the stop that argument 2 asks for is refused with that code and
// its text as a trace line; the program goes on.
TEST_F(PelkoHostBedControlTest, TheEndOfAnalysisChecksRefuseTheStopTheyAskFor)
{
    ChildProcess& program = host.Program();
    for (const char* line : {"~BED:DRAWER:LOCK 3,1", "~BED:DRAWER:LOCK 2,1"})
        EXPECT_EQ(std::string("RA 00000 ") + line, controller.Ask(input, line));
    // The holder counts as digits: drawers 2 and 3 held once each.
    const std::string locked = "RA 00000 ~BED:DRAWER:LOCK 0,1,1";
    ASSERT_EQ(locked, AskUntil(controller, program, input, "~BED:DRAWER:LOCK?", locked));
    const std::string moved = "RA 00000 ROBOT:POS 1,1,3,1,1,1,1,";
    EXPECT_EQ("RA 00000 ROBOT:POS 1,1,3,1,1,1,1", controller.Ask(input, "ROBOT:POS 1,1,3,1,1,1,1"));
    ASSERT_EQ(0u, AskUntil(controller, program, input, "ROBOT:POS?", moved).rfind(moved, 0));
    const size_t from = program.ErrorOutput().size();
    controller.ExpectAnswers(input, {
        {"~BED:ANAENDOK 0", "RE 00011 ~BED:ANAENDOK 0"},
        {"~BED:ANAENDOK 2", "RE 00011 ~BED:ANAENDOK 2"},
        {"~ROBOT:ANAENDOK 0", "RE 00010 ~ROBOT:ANAENDOK 0"},
        {"~ROBOT:ANAENDOK 2", "RE 00010 ~ROBOT:ANAENDOK 2"},
    });
    EXPECT_TRUE(program.WaitForErrorTextAfter("~BED:ANAENDOK: drawer locked: 11\n", from)) << program.ErrorOutput();
    EXPECT_TRUE(program.WaitForErrorTextAfter("~ROBOT:ANAENDOK: not at HOME or Valve open: 10\n", from))
        << program.ErrorOutput();
    EXPECT_EQ("RA 00000 ~BED:DRAWER:LOCK 3,0", controller.Ask(input, "~BED:DRAWER:LOCK 3,0"));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
}
}  // namespace
