#pragma once

#include "ActionBedControl.h"
#include "ActionTestSupport.h"
#include "CommandClient.h"
#include "DeviceBedControl.h"
#include "EventController.h"
#include "AppProcess.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "LockValveRecorder.h"
#include "ManualTimers.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "StoreCell.h"
#include "SolenoidValveDeviceNotAborting.h"
#include "TagCore.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The bed control on the robot's core, through its INIT phases 1, 2, 5 and 6, with the core's event
// controller, and in a block of their own the program's RF tag layer and the valve device, whose lock
// valves (device 3) record their switches. No timer runs: the test expires the poll
// and release timers itself. Drawer presence is simulated: every drawer starts out, with no holder. Made
// and used on the test's thread; the device's state lives on with the one instance, so every test leaves
// its drawers out.
class BedControlCell
{
public:
    static constexpr int32_t TOKEN_SIM_DRAWER = 20301;

    BedControlCell()
    {
        RunInSideBlock([&] {
            valveInit = new InitSignal(sideBlock, 0);
            AppProcess::SetInitSignal(valveInit);
            valves = std::make_unique<SolenoidValveDeviceNotAborting>(4);
            AppProcess::SetInitSignal(nullptr);
            valves->setValve(3, lockValves);
            valves->start();
            runInitPhase(1, valveInit);
        });
        cell.InHost([&] {
            EventController::registerGroupSender(OSUtil::GetCurrentBlock(), 6);
            EventController::registerGroupMember(OSUtil::GetCurrentBlock(), 6);
            OpSeqDeviceGeneric& generic = device;
            generic.initPhase5(cell.init);
            generic.initPhase6(cell.init);
        });
        for (int32_t drawer = 1; drawer <= 3; ++drawer)
            SetDrawer(drawer, false);
        Poll(4);
        (void)Events();
    }
    ~BedControlCell()
    {
        for (int32_t drawer = 1; drawer <= 3; ++drawer)
            SetDrawer(drawer, false);
        Poll(4);
        cell.InHost([&] {
            OpSeqDeviceGeneric& generic = device;
            generic.deinitPhase5(nullptr);
            generic.deinitPhase6(nullptr);
        });
        RunInSideBlock([&] { valves.reset(); });
        valveInit->free();
        OSUtil::KillBlock(sideBlock);
    }
    BedControlCell(const BedControlCell&) = delete;
    BedControlCell& operator=(const BedControlCell&) = delete;

    // The simulated sensor of the drawer reads in or out from the next poll on.
    void SetDrawer(int32_t drawer, bool in)
    {
        client.Send(CommandWithInts(TOKEN_SIM_DRAWER, {drawer, in ? 1 : 0, 0, 0}), device.getHostPid());
        EXPECT_EQ(0, client.reply);
    }
    // The poll timer expires count times; the device has handled them all on return.
    void Poll(int32_t count = 1)
    {
        const std::vector<ManualTimers::Timer> polls = Own(-1);
        ASSERT_FALSE(polls.empty());
        for (int32_t i = 0; i < count; ++i)
            Expire(polls.back());
    }
    // The timers of one expiry the device set so far, in the order it set them.
    std::vector<ManualTimers::Timer> ReleaseTimers() { return Own(1); }
    // The timer expires; the device has handled it on return.
    void Expire(const ManualTimers::Timer& timer)
    {
        DeviceBedControl* target = &device;
        const int32_t host = device.getHostPid();
        cell.Run([&] {
            auto* expiry = new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1);
            expiry->setConsumer(target);
            OSUtil::Send(expiry, host);
        });
        cell.InHost([] {});
    }
    // A lock (true) or unlock job of the requester on the drawer; its reply.
    int32_t Lock(const std::string& requester, int32_t drawer, bool lock)
    {
        auto* job = new ActionBedControl(lock ? ActionBedControl::JOB_DRAWER_LOCK : ActionBedControl::JOB_DRAWER_UNLOCK,
                                         nullptr, drawer);
        job->requester = requester;
        return ExecuteAndTakeBack(job);
    }
    bool Present(int32_t drawer)
    {
        bool present = false;
        cell.InHost([&] { present = device.isDrawerPresent(drawer - 1); });
        return present;
    }
    int32_t Holders(int32_t drawer)
    {
        int32_t count = 0;
        cell.InHost([&] { count = device.getLockCount(drawer - 1); });
        return count;
    }
    // The events the core's controller has had since the last call, as "<type><number>,<parameter>".
    std::vector<std::string> Events() { return cell.target->Take(); }

    // The switches of the lock valves so far, once count have come (bounded wait).
    std::vector<std::string> Switches(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] { return lockValves->Switches().size() >= count; })) << count << " switches";
        return lockValves->Switches();
    }

    ManualTimers timers;
    DeviceBedControl& device = *DeviceBedControl::instance();
    const int32_t sideBlock = OSUtil::CreateBlock("BedControlSide", 0, "", true);
    TagCore tags{sideBlock, true};
    InitSignal* valveInit = nullptr;
    LockValveRecorder* lockValves = new LockValveRecorder();  // the valve device's once set
    std::unique_ptr<SolenoidValveDeviceNotAborting> valves;
    StoreCell cell{{DeviceBedControl::instance()}, true};
    CommandClient client{cell.block};

private:
    void RunInSideBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("BedControlSideRunner", body, sideBlock);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    std::vector<ManualTimers::Timer> Own(int32_t repetition)
    {
        std::vector<ManualTimers::Timer> own;
        for (const ManualTimers::Timer& timer : timers.Timers())
            if (timer.consumer == &device && timer.repetition == repetition)
                own.push_back(timer);
        return own;
    }
};
