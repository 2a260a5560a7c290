/*
 * Drives the robot's state machines with numbered triggers, conditions and commands, and checks
 * the states, conditions, internal events and replies that follow. The tests build RobotBlock
 * objects, which load the definitions and fire the system's start-up trigger; startUp then takes a
 * block to the robot's error state and makeReady on to its ready state. Where a test sets
 * conditions directly, it fires a trigger afterwards and reads the states only then. The cases of
 * a table each get a new block, so no condition carries over from one to the next.
 */
#include "PelkoRobotStm.h"
#include "SystemStmBlock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Numbers = std::vector<int32_t>;

constexpr int32_t SYSTEM_START_UP_DONE = 4;
// This and the next number are those of ROBOT:SERVICE:ON and ROBOT:SERVICE:OFF in the syntax
// tables and must stay equal to them.
constexpr int32_t SERVICE_ON = 19400;
constexpr int32_t SERVICE_OFF = 19401;

// A block with the system's and the robot's definitions, the system started up.
struct RobotBlock
{
    RobotBlock() : core(&definePelkoRobotStm, {"PelkoRobot"}) { core.fire(SYSTEM_START_UP_DONE); }

    Numbers robotEvents() const { return core.internalEvents("PelkoRobot"); }
    size_t count(int32_t event) const
    {
        // robotEvents returns a new vector on each call, so one copy is kept here: begin and end
        // must belong to the same vector.
        const Numbers events = robotEvents();
        return static_cast<size_t>(std::count(events.begin(), events.end(), event));
    }
    // The last of the events that the module has been given.
    int32_t lastOf(const Numbers& candidates) const
    {
        const Numbers events = robotEvents();
        // Searching from the back makes the first match the latest event: with the events 135, 134
        // and the candidates 134, 135 the answer is 134. If none of the candidates has come, the
        // result is 0.
        const auto last = std::find_first_of(events.rbegin(), events.rend(), candidates.begin(), candidates.end());
        return last == events.rend() ? 0 : *last;
    }
    // The start-up timer has marked the transport as not initialised.
    void startUp()
    {
        // 534 clears condition 290; 537 clears 292 and sets 296. The start-up is then done, but
        // 296 keeps the transport and the robot in their error states.
        for (int32_t trigger : {534, 537})
            core.fire(trigger);
    }
    // Then the transport reported initialised: the robot is ready.
    void makeReady()
    {
        startUp();
        // The order matters: 547 replaces condition 296 by 297, and 548 then clears 297. The other
        // way round 297 would stay set and the robot would remain in its initializing state.
        for (int32_t trigger : {547, 548})
            core.fire(trigger);
    }

    SystemStmBlock core;
};

// Conditions 290, 291 and 292 hold the start-up machine in PelkoStartup. 290 and 292 are set from
// the beginning, so 534 alone does not move the machine; 537 clears the second one and lets it go
// on. Later 536 sets 291 and takes the machine back until 535 clears it. Each arrival in
// PelkoStartupDone gives the module event 128, hence the count of 2 at the end.
TEST(PelkoRobotStm, TheModuleHearsStartUpDoneOnceTheFractionCollectorAndTheTimerClearTheirConditions)
{
    RobotBlock robot;
    EXPECT_TRUE(robot.core.condition(290));
    EXPECT_TRUE(robot.core.condition(292));
    EXPECT_EQ("PelkoStartup", robot.core.state("PelkoStartupSTM"));
    robot.core.fire(534);
    EXPECT_FALSE(robot.core.condition(290));
    EXPECT_EQ("PelkoStartup", robot.core.state("PelkoStartupSTM"));
    EXPECT_EQ(0u, robot.count(128));
    robot.core.fire(537);
    EXPECT_EQ("PelkoStartupDone", robot.core.state("PelkoStartupSTM"));
    ASSERT_TRUE(robot.core.waitForInternalEvent("PelkoRobot", 128));
    // The timer also marks the transport as not yet initialised.
    EXPECT_TRUE(robot.core.condition(296));
    EXPECT_EQ("PelkoRobotError", robot.core.state("PelkoRobotSTM"));
    EXPECT_EQ("DeviceTransportError", robot.core.state("DeviceTransportSTM"));
    EXPECT_TRUE(robot.core.condition(293)) << "the error state's entry trigger";
    robot.core.fire(536);
    EXPECT_EQ("PelkoStartup", robot.core.state("PelkoStartupSTM"));
    robot.core.fire(535);
    EXPECT_EQ("PelkoStartupDone", robot.core.state("PelkoStartupSTM"));
    EXPECT_EQ(2u, robot.count(128));
}

// The conditions to set before the trigger is fired, and those that must be set or clear after it.
// A condition in neither of the last two lists is not checked.
struct RuleCase
{
    int32_t trigger;
    Numbers before;
    Numbers set;
    Numbers cleared;
};

// A condition that a trigger should clear has to be set first, or the check would pass without the
// trigger doing anything. 534 and 537 need no such step, because 290 and 292 are already set in a
// new block. For 547, condition 296 is set first; afterwards 297 must be set and 296 clear.
TEST(PelkoRobotStm, EachTriggerSetsAndClearsItsConditions)
{
    const RuleCase cases[] = {
        {534, {}, {}, {290}},           {535, {291}, {}, {291}},      {536, {}, {291}, {}},
        {537, {}, {296}, {292}},        {546, {297}, {296}, {297}},   {547, {296}, {297}, {296}},
        {548, {297}, {}, {297}},        {549, {}, {298}, {}},         {550, {298}, {}, {298}},
        {551, {300}, {299}, {300}},     {552, {299}, {300}, {299}},   {553, {300}, {}, {300}},
        {554, {}, {301}, {}},           {555, {301}, {}, {301}},      {556, {}, {303}, {}},
        {557, {303}, {}, {303}},        {558, {}, {304}, {}},         {559, {304}, {}, {304}},
        {561, {305}, {}, {305}},        {562, {}, {306}, {}},         {563, {306}, {}, {306}},
    };
    for (const RuleCase& rule : cases)
    {
        SCOPED_TRACE(rule.trigger);
        RobotBlock robot;
        robot.core.setConditions(rule.before);
        robot.core.fire(rule.trigger);
        for (int32_t condition : rule.set)
            EXPECT_TRUE(robot.core.condition(condition)) << condition;
        for (int32_t condition : rule.cleared)
            EXPECT_FALSE(robot.core.condition(condition)) << condition;
    }
}

// The conditions put on top of a ready robot, and the state that four machines must then be in.
// State names are compared as text, so PelkoRobotEntireReadySate has to be written as the
// machine's definition writes it.
struct MachineCase
{
    Numbers conditions;
    const char* robot;
    const char* transport;
    const char* zAxis;
    const char* entire;
};

// With 296 and 300 together the transport is in error while the Z axis is initializing, and the
// robot takes the error state, so error outranks initializing. Condition 306 alone leaves the
// robot ready but ends the entire readiness, which shows that the two machines answer different
// questions.
TEST(PelkoRobotStm, TheMachinesFollowTheirConditionsAndTheRobotStatesSetTheirOwn)
{
    const MachineCase cases[] = {
        {{}, "PelkoRobotReady", "DeviceTransportReady", "DeviceZAxisReady", "PelkoRobotEntireReadySate"},
        {{296, 300}, "PelkoRobotError", "DeviceTransportError", "DeviceZAxisInitializing",
         "PelkoRobotEntireNotReadyState"},
        {{297}, "PelkoRobotInitializing", "DeviceTransportInitializing", "DeviceZAxisReady",
         "PelkoRobotEntireNotReadyState"},
        {{301}, "PelkoRobotPowerOff", "DeviceTransportReady", "DeviceZAxisPowerOff", "PelkoRobotEntireNotReadyState"},
        {{306}, "PelkoRobotReady", "DeviceTransportReady", "DeviceZAxisReady", "PelkoRobotEntireNotReadyState"},
    };
    for (const MachineCase& machine : cases)
    {
        SCOPED_TRACE(machine.robot);
        RobotBlock robot;
        robot.makeReady();
        robot.core.setConditions(machine.conditions);
        // The conditions were set directly, so a trigger is fired before the states are read. 3000
        // has no row in the rule table above, and in the case without conditions it leaves the
        // robot ready.
        robot.core.fire(3000);
        EXPECT_EQ(machine.robot, robot.core.state("PelkoRobotSTM"));
        EXPECT_EQ(machine.transport, robot.core.state("DeviceTransportSTM"));
        EXPECT_EQ(machine.zAxis, robot.core.state("DeviceZAxisSTM"));
        EXPECT_EQ(machine.entire, robot.core.state("PelkoRobotEntireReadySTM"));
        // Both sides as char pointers would be compared by address, hence the std::string. Each
        // robot state sets one condition of its own: 302 for ready, 293 for error, 294 for
        // initializing and 295 for power off, so exactly one of the four is set in each case.
        const bool ready = std::string(machine.robot) == "PelkoRobotReady";
        EXPECT_EQ(ready, robot.core.condition(302));
        EXPECT_EQ(std::string(machine.robot) == "PelkoRobotError", robot.core.condition(293));
        EXPECT_EQ(std::string(machine.robot) == "PelkoRobotInitializing", robot.core.condition(294));
        EXPECT_EQ(std::string(machine.robot) == "PelkoRobotPowerOff", robot.core.condition(295));
    }
}

// Event 134 reports the entire readiness and 135 its loss. 562 sets condition 306, which moves
// RobotService to busy and brings 135 while PelkoRobotSTM stays ready. 563 clears the condition,
// and exactly one more 134 must follow.
TEST(PelkoRobotStm, TheEntireReadinessGoesAndComesBackWithTheServiceBusyCondition)
{
    RobotBlock robot;
    robot.startUp();
    EXPECT_EQ(135, robot.lastOf({134, 135}));
    robot.core.fire(547);
    robot.core.fire(548);
    EXPECT_EQ(134, robot.lastOf({134, 135}));
    const size_t readyEvents = robot.count(134);
    robot.core.fire(562);
    EXPECT_EQ(135, robot.lastOf({134, 135}));
    EXPECT_EQ("PelkoRobotReady", robot.core.state("PelkoRobotSTM"));
    EXPECT_EQ("RobotServiceBusy", robot.core.state("RobotService"));
    robot.core.fire(563);
    EXPECT_EQ(134, robot.lastOf({134, 135}));
    EXPECT_EQ(readyEvents + 1, robot.count(134));
}

// Event 130 goes with entering the active state and 131 with leaving it. The blocker 0 stands for
// no condition at all and is the one case in which calibration stays active; with any of the
// others the last event must be 131.
TEST(PelkoRobotStm, BedCalibrationIsActiveOnlyWhileTheRobotIsReadyAndNoRunOrServiceBlocksIt)
{
    for (const int32_t blocker : {0, 24, 30, 32, 305})
    {
        SCOPED_TRACE(blocker);
        RobotBlock robot;
        robot.makeReady();
        if (blocker != 0)
            robot.core.setConditions({blocker});
        robot.core.fire(3000);
        EXPECT_EQ(blocker == 0 ? "BedCalibrationActive" : "NoBedCalibrationActive",
                  robot.core.state("BedCalibrationActiveSTM"));
        EXPECT_EQ(blocker == 0 ? 130 : 131, robot.lastOf({130, 131}));
    }
    RobotBlock notReady;
    notReady.startUp();
    EXPECT_EQ("NoBedCalibrationActive", notReady.core.state("BedCalibrationActiveSTM"));
    // The result 0 means that neither event came: a machine that has been inactive from the start
    // does not announce it.
    EXPECT_EQ(0, notReady.lastOf({130, 131})) << "never active";
}

// A robot that is not ready refuses the command with 714, and one whose system is in Analysis with
// 101; in both cases condition 305 must stay clear. The accepted commands carry 7 and 8 as their
// last argument, and the 7 is expected back among the completions once the module has finished.
TEST(PelkoRobotStm, TheServiceCommandsAreRefusedUnlessTheRobotIsReadyAndIdle)
{
    RobotBlock notReady;
    notReady.startUp();
    SystemStmBlock::Reply reply = notReady.core.command(SERVICE_ON);
    EXPECT_EQ(0, reply.ack);
    EXPECT_EQ(714, reply.replyCode);
    EXPECT_FALSE(notReady.core.condition(305));

    RobotBlock running;
    running.makeReady();
    running.core.setConditions({30});
    running.core.fire(3000);
    ASSERT_EQ("Analysis", running.core.state("AnalysisMachine"));
    reply = running.core.command(SERVICE_ON);
    EXPECT_EQ(101, reply.replyCode);
    EXPECT_FALSE(running.core.condition(305));

    RobotBlock ready;
    ready.makeReady();
    EXPECT_EQ("RobotServiceIdle", ready.core.state("RobotService"));
    // The robot is idle already, so event 133 may have come before; the check at the end asks for
    // one more than this count.
    const size_t enteredIdle = ready.count(133);
    ready.core.command(SERVICE_ON, {}, 0, 7);
    EXPECT_TRUE(ready.core.condition(305));
    EXPECT_EQ("RobotServiceActive", ready.core.state("RobotService"));
    ASSERT_TRUE(ready.core.waitForInternalEvent("PelkoRobot", 132));
    ASSERT_TRUE(ready.core.waitForCompletions(1));
    EXPECT_EQ((Numbers{7}), ready.core.completions());
    ready.core.command(SERVICE_OFF, {}, 0, 8);
    EXPECT_FALSE(ready.core.condition(305));
    EXPECT_EQ("RobotServiceIdle", ready.core.state("RobotService"));
    ASSERT_TRUE(ready.core.waitForCompletions(2));
    EXPECT_EQ(enteredIdle + 1, ready.count(133));
}

TEST(PelkoRobotStm, TheSystemResetReachesTheModuleAndTheRobotConditionsFilterStarts)
{
    RobotBlock robot;
    robot.core.fire(93);
    ASSERT_TRUE(robot.core.waitForInternalEvent("PelkoRobot", 129));

    struct FilterCase
    {
        int32_t condition;
        const char* filter;
        int32_t replyCode;
    };
    // Conditions 303 and 304 share the reply 29583, and 305 and 306 share 29584. The reply alone
    // cannot tell them apart, so the state of the Filter machine is checked as well.
    const FilterCase cases[] = {{293, "FilterRobotInternalError", 29580}, {294, "FilterRobotInitRunning", 29581},
                                {295, "FilterRobotPowerOff", 29582},      {303, "FilterRobotBedCalibJobs", 29583},
                                {304, "FilterRobotBedCalibExec", 29583},  {305, "FilterRobotServiceActive", 29584},
                                {306, "FilterRobotServiceBusy", 29584}};
    for (const FilterCase& filter : cases)
    {
        SCOPED_TRACE(filter.filter);
        RobotBlock block;
        block.core.setConditions({filter.condition});
        block.core.fire(3000);
        EXPECT_EQ(filter.filter, block.core.state("Filter"));
        EXPECT_EQ(filter.replyCode, block.core.command(10904).replyCode);
    }
}
}  // namespace
