#pragma once

#include "ActionDeviceZAxis.h"
#include "BLDCDeviceCallSig.h"
#include "ControllerBlock.h"
#include "DeviceZAxis.h"
#include "FPGASimulDriver.h"
#include "OSUtil.h"
#include "OpSeqDeviceProcess.h"
#include "RunnableObject.h"
#include "WaitUntil.h"
#include "ZAxisMotor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What came back of a Z job.
struct ReturnedZJob
{
    int32_t job = -1;
    int32_t reply = -1;
    int32_t zPos_um = 0;
    int32_t zBottom_um = 0;
    bool foundBottom = false;
};

// The Z motor of the tests. Without a host every drive action comes back aborted at once. With one (the
// test gives it the device's host), each drive action ends done at once; a move puts the axis at its
// target, or, when a bottom is set and the target lies below it, at the bottom, blocked (an unexpected
// block unless the move expects one).
class ScriptedZAxisMotor : public ZAxisMotor
{
public:
    using ZAxisMotor::ZAxisMotor;
    void doAction(uint32_t channel, bool abortRequested) override;

    // Read and set on the motor's host thread.
    std::optional<int32_t> bottom_um;
};

// A client process of the Z-axis device: executes the actions handed to it and keeps those that come
// back. Its handler runs on its own thread; any thread reads what it kept.
class ZAxisClient : public RunnableObject
{
public:
    explicit ZAxisClient(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "ZAxisClient", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~ZAxisClient() override { (void)OSUtil::KillProcess(pid); }

    void sigHandler(SigBase* signal) override
    {
        auto* action = signalCast<ActionDeviceZAxis>(signal);
        if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
        {
            action->execute();
            return;
        }
        if (action != nullptr)
        {
            std::lock_guard<std::mutex> guard(mutex);
            returned.push_back(
                {action->job, action->getReply(), action->zPos_um, action->zBottom_um, action->foundBottom});
        }
        signal->free();
    }
    // Hands the action to the process, which executes it, and waits for it to come back.
    ReturnedZJob Run(ActionDeviceZAxis* action)
    {
        const size_t before = Count();
        action->Send(pid);
        EXPECT_TRUE(WaitUntil([&] { return Count() > before; })) << "the job did not come back";
        std::lock_guard<std::mutex> guard(mutex);
        return returned.size() > before ? returned[before] : ReturnedZJob{};
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return returned.size();
    }

    int32_t pid;

private:
    std::mutex mutex;
    std::vector<ReturnedZJob> returned;
};

// The Z-axis device hosted by a device process "PelkoRobot" in a block with an event controller and a
// process with the block's device locking, through the INIT phases, with a Z motor on the simulated FPGA that has no host of its own: every drive action
// comes back aborted at once, and the test puts the axis where it wants through the drive's position
// register. The device is the program's one instance, so one host serves every test of the program.
class ZAxisTestHost
{
public:
    static constexpr uint32_t Z_MOTOR_BASE = 0x40000300;
    static constexpr uint32_t Z_CONTROLLER_BASE = 0x40000110;

    static ZAxisTestHost& instance();
    static void destroy();

    // Runs work on the device's host thread and waits for it.
    static void OnDevice(const std::function<void(DeviceZAxis&)>& work)
    {
        std::string text;
        BLDCDeviceCallSig::call(
            DeviceZAxis::instance(),
            [&](std::string&) {
                work(DeviceZAxis::instance());
                return 0;
            },
            text);
    }
    // The axis at position_um with the given state.
    void Place(int32_t position_um, int32_t initState, bool operating, int32_t homeState);
    // The axis's position as its drive reads it.
    int32_t Position_um();

    // Ready before the motor is made.
    struct InitialisedFpga
    {
        InitialisedFpga() { driver.DriverInit(); }
        FPGASimulDriver driver;
    };
    InitialisedFpga simulated;
    FPGASimulDriver& fpga = simulated.driver;
    std::unique_ptr<ScriptedZAxisMotor> motor;
    std::unique_ptr<OpSeqDeviceProcess> process;
    // The locking device and master of the block, as the module's main process has them.
    std::unique_ptr<OpSeqDeviceProcess> locking;
    ControllerBlock block;

private:
    ZAxisTestHost();
    ~ZAxisTestHost();
};
