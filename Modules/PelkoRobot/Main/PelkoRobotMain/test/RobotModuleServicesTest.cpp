/*
 * Checks the services that the robot module offers to other code: locked actions made from a
 * device mask, the shared initialization state, the board temperature source, and triggers and
 * events sent to the robot's groups. The first three work on objects or state that outlive a
 * single test, such as device instances and the stored state, so a test that changes them has to
 * leave them usable for the next. The group test builds its own blocks and compares what each of
 * them receives.
 */
#include "BoardTemperature.h"
#include "ControllerBlock.h"
#include "DeviceBedControl.h"
#include "DeviceTransport.h"
#include "DeviceZAxis.h"
#include "DynamicMiscMain.h"
#include "EventController.h"
#include "HardwareTestSupport.h"
#include "OpSeqActionLocked.h"
#include "PanicRecorder.h"
#include "RobotGroupSignals.h"
#include "RobotInitState.h"
#include "RobotLockedAction.h"
#include "RobotLockedActionMaker.h"
#include "ServiceSlot.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// The locks are kept in no order of the caller's.
std::set<OpSeqDeviceGeneric*> LockedDevices(const OpSeqActionLocked& action)
{
    // Two locks on one device merge into one entry, so the tests check which devices are locked
    // and not how many locks there are.
    std::set<OpSeqDeviceGeneric*> devices;
    for (const LockKey& key : action.getLocks())
        devices.insert(key.device);
    return devices;
}

// Bit 0 of the mask stands for two devices, the transport and the Z axis, and bit 2 for the bed
// control. Mask 5 therefore locks all three, and so does 0xFFFFFFFF, because the remaining bits
// add nothing. The direct call and the hook must give the same devices for the same mask.
TEST(RobotModuleServices, ALockedActionLocksTheDevicesOfItsMaskBitsThroughTheHookToo)
{
    struct Case
    {
        uint32_t mask;
        std::set<OpSeqDeviceGeneric*> devices;
    };
    OpSeqDeviceGeneric* bedControl = DeviceBedControl::instance();
    OpSeqDeviceGeneric* transport = &DeviceTransport::instance();
    OpSeqDeviceGeneric* zAxis = &DeviceZAxis::instance();
    // The sampler's valves (bit 4) are not part of the program yet.
    const Case cases[] = {{0, {}},
                          {1, {transport, zAxis}},
                          {4, {bedControl}},
                          {16, {}},
                          {1 | 4, {transport, zAxis, bedControl}},
                          {0xFFFFFFFF, {transport, zAxis, bedControl}},
                          {2 | 8, {}}};
    RobotLockedActionMaker* hook = ServiceSlot<RobotLockedActionMaker>::Get();
    // The hook is dereferenced in the loop, so a null pointer has to end the test here.
    ASSERT_NE(nullptr, hook) << "the module installs the hook of the devices below it";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mask);
        // The caller owns the action it gets back, here and from the hook.
        const std::unique_ptr<OpSeqActionLocked> direct(createRobotLockedAction(test.mask, "Init startup"));
        EXPECT_EQ("Init startup", direct->getName());
        EXPECT_EQ(test.devices, LockedDevices(*direct));
        EXPECT_FALSE(direct->isFailIfLocked());
        const std::unique_ptr<OpSeqActionLocked> hooked(hook->create(test.mask, "Hooked"));
        EXPECT_EQ("Hooked", hooked->getName());
        EXPECT_EQ(test.devices, LockedDevices(*hooked));
    }
}

// Values outside 0 to 2 are stored as 0 and named INIT_NEEDED: 3 is just above the range and -1
// just below it.
TEST(RobotModuleServices, TheInitStateKeepsItsThreeValuesAndNamesThem)
{
    struct Case
    {
        int32_t value;
        int32_t stored;
        const char* name;
    };
    const Case cases[] = {{0, 0, "INIT_NEEDED"}, {1, 1, "INITIALIZING"}, {2, 2, "INITIALIZED"},
                          {5, 0, "INIT_NEEDED"}, {-1, 0, "INIT_NEEDED"}, {3, 0, "INIT_NEEDED"}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.value);
        // Starting from 2 proves that an invalid value really writes 0; otherwise a 0 left by the
        // case before could pass for it.
        setInitState(2);
        setInitState(test.value);
        EXPECT_EQ(test.stored, RobotInitState::getInitState());
        EXPECT_STREQ(test.name, initStateName(test.value));
    }
    // The state is shared by the whole program, so it is put back for the tests that run after
    // this one.
    setInitState(RobotInitState::INIT_NEEDED);
}

TEST(RobotModuleServices, TheModulesBoardTemperatureIsRegisteredOnceHoweverOftenItsCoresStart)
{
    // The robot's INIT phase 1 of a first and of a restarted module core, and a module core without a
    // robot: the program's one source, and no second registration.
    PanicRecorder panics;
    const TestCore core("RobotBoardTemperature", 4);
    core.Run([] {
        // The call is repeated on one core to stand for the repeated starts; the later calls must
        // leave the source usable and cause no panic.
        for (int start = 0; start < 3; ++start)
            DynamicMiscMain::registerModuleBoardTemperature();
        EXPECT_TRUE(BoardTemperature::hasTemperature());
        EXPECT_DOUBLE_EQ(24.71, BoardTemperature::getTemperature());
    });
    EXPECT_TRUE(panics.Texts().empty());
}

// The robot's block sends to mask 6, which is 4 | 2. That reaches the block itself as a member of
// 4 and the client as a member of 2, but not the block that is in group 1 only.
TEST(RobotModuleServices, TheRobotsTriggersAndEventsReachTheBlocksOfItsClientGroupsOnly)
{
    // The fraction collector's block (member of 4, sender to 6), a client of group 2 and a block of
    // group 1 only.
    ControllerBlock robot("RobotGroupRobot");
    ControllerBlock client("RobotGroupClient");
    ControllerBlock outside("RobotGroupOutside");
    for (ControllerBlock* block : {&robot, &client, &outside})
        block->runPhases(EventController::PHASE_PREPARE);
    EventController::registerGroupMember(robot.id(), 4);
    EventController::registerGroupSender(robot.id(), 6);
    EventController::registerGroupMember(client.id(), 2);
    EventController::registerGroupMember(outside.id(), 1);
    // The calls name no sender, so they are made inside the robot's block, the one registered as
    // sender. The event value -3 checks that a negative number arrives with its sign.
    robot.run([] {
        sendRobotGroupEvent(29700, 101);
        sendRobotTrigger(565);
        sendRobotGroupEvent(29701, -3);
    });
    for (ControllerBlock* member : {&robot, &client})
    {
        EXPECT_EQ(std::vector<int32_t>{565}, member->takeTriggers());
        EXPECT_EQ((std::vector<std::string>{"V29700,101", "V29701,-3"}), member->events().Take(2));
    }
    EXPECT_TRUE(outside.takeTriggers().empty());
    EXPECT_TRUE(outside.events().Take().empty());
}
}  // namespace
