#include "DeviceBedControl.h"
#include "DeviceTransport.h"
#include "DeviceZAxis.h"
#include "OpSeqActionLocked.h"
#include "RobotInitState.h"
#include "RobotLockedAction.h"
#include "RobotLockedActionMaker.h"
#include "ServiceSlot.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
std::set<OpSeqDeviceGeneric*> LockedDevices(const OpSeqActionLocked& action)
{
    std::set<OpSeqDeviceGeneric*> devices;
    for (const LockKey& key : action.getLocks())
        devices.insert(key.device);
    return devices;
}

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
    // The sampler's valves (bit 4) are not part of the module yet.
    const Case cases[] = {{0, {}},
                          {1, {transport, zAxis}},
                          {4, {bedControl}},
                          {16, {}},
                          {0xFFFFFFFF, {transport, zAxis, bedControl}},
                          {2 | 8, {}}};
    RobotLockedActionMaker* hook = ServiceSlot<RobotLockedActionMaker>::Get();
    ASSERT_NE(nullptr, hook) << "the module installs the hook of the devices below it";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mask);
        const std::unique_ptr<OpSeqActionLocked> direct(createRobotLockedAction(test.mask, "Init startup"));
        EXPECT_EQ("Init startup", direct->getName());
        EXPECT_EQ(test.devices, LockedDevices(*direct));
        EXPECT_FALSE(direct->isFailIfLocked());
        const std::unique_ptr<OpSeqActionLocked> hooked(hook->create(test.mask, "Hooked"));
        EXPECT_EQ("Hooked", hooked->getName());
        EXPECT_EQ(test.devices, LockedDevices(*hooked));
    }
}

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
        setInitState(2);
        setInitState(test.value);
        EXPECT_EQ(test.stored, RobotInitState::getInitState());
        EXPECT_STREQ(test.name, initStateName(test.value));
    }
    setInitState(RobotInitState::INIT_NEEDED);
}
}  // namespace
