#pragma once

#include "ActionPelkoDevicePeristaltic.h"
#include "DeviceHostFrame.h"
#include "EntryLog.h"
#include "EventTargetRecorder.h"
#include "FPGASimulDriver.h"
#include "InterruptController.h"
#include "ManualTimers.h"
#include "OLStepperMotorAction.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "OpSeqActionDumpState.h"
#include "OpSeqDeviceProcess.h"
#include "PelkoDevicePeristaltic.h"
#include "ProcessTestSupport.h"
#include "RunnableObject.h"
#include "TimeOverSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A process that plays the host of the pumps' motors and the requester of the pump jobs. Every motor job
// that reaches it is logged ("<drive>:<job>") and held until the test releases it, so that the device's
// channel stays taken meanwhile; a pump job sent to it is executed, and its reply logged when it comes
// back. Steps posted to it run on its thread in the order they were posted, after the jobs sent before:
// what it sends reaches the device in that order. Its handlers run on its own thread; any thread reads
// the logs.
class WashPumpRig : public RunnableObject
{
public:
    explicit WashPumpRig(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "WashPumpRig", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~WashPumpRig() override
    {
        (void)OSUtil::KillProcess(pid);  // another process: never false
        for (OLStepperMotorAction* action : held)
            action->free();
    }
    WashPumpRig(const WashPumpRig&) = delete;
    WashPumpRig& operator=(const WashPumpRig&) = delete;

    // The motor jobs come addressed to their motor device: they stop here instead.
    int route(SigBase* signal) override
    {
        if (auto* motorJob = signalCast<OLStepperMotorAction>(signal))
        {
            // Taken as its device takes a request: it goes back as a returning sub-action.
            (void)motorJob->takeJustExecuted();
            held.push_back(motorJob);
            motorJobs.Add(std::to_string(motorJob->motorId) + ":" + OLStepperMotorAction::jobName(motorJob->job));
            return 0;
        }
        return RunnableObject::route(signal);
    }
    void sigHandler(SigBase* signal) override
    {
        if (signalCast<ProbeSig>(signal) != nullptr)
        {
            signal->free();
            std::function<void()> step;
            {
                std::lock_guard<std::mutex> guard(mutex);
                step = std::move(steps.front());
                steps.pop_front();
            }
            step();
            return;
        }
        if (signalCast<OpSeqActionDumpState>(signal) != nullptr)
        {
            ++markersBack;
            signal->free();
            return;
        }
        auto* job = signalCast<ActionPelkoDevicePeristaltic>(signal);
        if (job != nullptr && job->getProgress() == OpSeqAction::PROGRESS_NEW)
        {
            job->execute();
            return;
        }
        if (job != nullptr)
            replies.Add(std::to_string(job->getReply()));
        signal->free();
    }

    void Execute(ActionPelkoDevicePeristaltic* job) { OSUtil::Send(job, pid); }
    void Post(std::function<void()> step)
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            steps.push_back(std::move(step));
        }
        OSUtil::Send(new ProbeSig(), pid);
    }
    // The oldest motor job held goes back done.
    void Release()
    {
        Post([this] {
            OLStepperMotorAction* oldest = held.front();
            held.pop_front();
            oldest->finish(OpSeqAction::RA_DONE);
        });
    }

    int32_t pid = 0;
    // The dumps sent to the device's host that have come back.
    std::atomic<size_t> markersBack{0};
    EntryLog motorJobs;
    EntryLog replies;

private:
    std::mutex mutex;
    std::deque<std::function<void()>> steps;
    // The rig's thread only.
    std::deque<OLStepperMotorAction*> held;
};

// The program's wash-pump device with pumps 1 (drive 6) and 2 (drive 7) in a device process of a block
// of its own, on the test's timers, its events recorded and its motors hosted by the rig. The device is
// the program's one (made on first use and kept): one cell at a time, made and used on the test's thread.
class WashPumpCell
{
public:
    static constexpr int32_t FIRST_DRIVE = 6;

    WashPumpCell() : block(OSUtil::CreateBlock("WashPumpCell", 0, "", true))
    {
        fpga.DriverInit();
        interrupts.init();
        frame = std::make_unique<DeviceHostFrame>(block, events, "WashPumpCore", "WashPumpHost", 1);
        rig = std::make_unique<WashPumpRig>(block);
        frame->Run([&] {
            device = PelkoDevicePeristaltic::instance();
            device->addPump(1, FIRST_DRIVE, 0x40020A00);
            device->addPump(2, FIRST_DRIVE + 1, 0x40020A80);
            frame->host->addDevice(device);
            OLStepperMotorOpSeqDev::registerHostProcess(rig->pid);
        });
        frame->Start({});
    }
    ~WashPumpCell()
    {
        frame->End([&] {
            device->removePump(1);
            device->removePump(2);
            device->clearHostPid();
        });
        rig.reset();
        OSUtil::KillBlock(block);
    }
    WashPumpCell(const WashPumpCell&) = delete;
    WashPumpCell& operator=(const WashPumpCell&) = delete;

    // The stop timers the device has set so far, in the order it set them.
    std::vector<ManualTimers::Timer> PumpTimers()
    {
        std::vector<ManualTimers::Timer> own;
        for (const ManualTimers::Timer& timer : timers.Timers())
            if (timer.consumer == device)
                own.push_back(timer);
        return own;
    }
    // Hands the device, from the rig, the expiry of the timer as the host's timer client does, and waits
    // until the host has handled it: the stop it makes is then on its way before anything the rig sends
    // after. (A dump sent to the host behind the expiry comes back once the host is past it.)
    void Expire(const ManualTimers::Timer& timer)
    {
        const int32_t host = frame->host->GetPid();
        PelkoDevicePeristaltic* target = device;
        const size_t before = rig->markersBack.load();
        rig->Post([timer, host, target] {
            auto* expiry = new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1);
            expiry->setConsumer(target);
            OSUtil::Send(expiry, host);
            OSUtil::Send(new OpSeqActionDumpState(), host);
        });
        EXPECT_TRUE(WaitUntil([&] { return rig->markersBack.load() > before; })) << "the host did not take the expiry";
    }

    ManualTimers timers;
    FPGASimulDriver fpga;
    InterruptController interrupts;
    EventTargetRecorder events;
    const int32_t block;
    std::unique_ptr<DeviceHostFrame> frame;
    std::unique_ptr<WashPumpRig> rig;
    PelkoDevicePeristaltic* device = nullptr;
};
