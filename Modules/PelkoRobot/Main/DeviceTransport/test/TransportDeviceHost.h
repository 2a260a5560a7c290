#pragma once

#include "ActionDeviceTransport.h"
#include "BLDCDeviceCallSig.h"
#include "ControllerBlock.h"
#include "DeviceTransport.h"
#include "DeviceTransportAsyncNotification.h"
#include "FPGASimulDriver.h"
#include "InterruptController.h"
#include "OSUtil.h"
#include "OpSeqDeviceProcess.h"
#include "RunnableObject.h"
#include "SigConsumer.h"
#include "WaitUntil.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What came back to a client: a finished transport job, or a notification's status record.
struct ReturnedJob
{
    int32_t job = JOB_UNDEFINED;
    uint32_t jobId = 0;
    uint32_t parentId = 0;
    int32_t reply = -1;
    int32_t errorEvent = 0;
    std::string cookie;
};
struct NotifiedRecord
{
    uint32_t ujtid = 0;
    int32_t rc = 0;
    uint8_t os = 0;
    std::string tmc;
};

// A client process of the transport: it executes the actions handed to it, keeps what comes back and
// takes the notifications addressed to it as a subscriber. Its handler runs on its own thread; any
// thread reads what it kept.
class TransportClient : public RunnableObject, public SigConsumer
{
public:
    explicit TransportClient(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "TransportClient", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~TransportClient() override { (void)OSUtil::KillProcess(pid); }

    void sigHandler(SigBase* signal) override
    {
        auto* action = signalCast<OpSeqAction>(signal);
        if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
        {
            action->execute();
            if (SigBase* next = followUp.exchange(nullptr))
            {
                next->Send(followUpPid);
                followUpSent = true;
            }
            return;
        }
        if (auto* job = signalCast<ActionDeviceTransport>(signal))
        {
            std::lock_guard<std::mutex> guard(mutex);
            returned.push_back({job->job, job->JobID, job->JobID_Parent, job->getReply(), job->getErrorEvent(),
                                job->MoveCookie.toString()});
        }
        else if (action != nullptr)
        {
            // A composite of transport jobs.
            std::lock_guard<std::mutex> guard(mutex);
            returned.push_back({JOB_UNDEFINED, 0, 0, action->getReply(), action->getErrorEvent(), ""});
        }
        signal->free();
    }
    bool consume(SigBase* signal) override
    {
        auto* notification = signalCast<DeviceTransportAsyncNotification>(signal);
        if (notification == nullptr)
            return false;
        {
            std::lock_guard<std::mutex> guard(mutex);
            notified.push_back({notification->record.UJTID, notification->record.RC, notification->record.OS,
                                notification->record.TMC.toString()});
        }
        signal->free();
        return true;
    }

    // Hands the action to the process, which executes it, and waits for it to come back.
    ReturnedJob Run(OpSeqAction* action)
    {
        const size_t before = Returned().size();
        action->Send(pid);
        return WaitForReturn(before);
    }
    // As Run, the signal sent to pid right after the action, so that it waits in the same queue. The
    // device's host waits meanwhile, so that nothing the action starts there comes between the two.
    ReturnedJob RunFollowedBy(ActionDeviceTransport* action, SigBase* next, int32_t nextPid)
    {
        followUpPid = nextPid;
        followUp = next;
        followUpSent = false;
        std::atomic<bool> entered{false};
        std::thread holder([&] {
            BLDCDeviceCallSig::call(
                DeviceTransport::instance(),
                [&](std::string&) {
                    entered = true;
                    return WaitUntil([&] { return followUpSent.load(); }) ? 0 : 1;
                },
                holderText);
        });
        EXPECT_TRUE(WaitUntil([&] { return entered.load(); }));
        const size_t before = Returned().size();
        action->Send(pid);
        holder.join();
        return WaitForReturn(before);
    }
    std::vector<ReturnedJob> Returned()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return returned;
    }
    std::vector<NotifiedRecord> Notified()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return notified;
    }

    int32_t pid;

private:
    ReturnedJob WaitForReturn(size_t before)
    {
        EXPECT_TRUE(WaitUntil([&] { return Returned().size() > before; })) << "the job did not come back";
        const std::vector<ReturnedJob> all = Returned();
        return all.size() > before ? all[before] : ReturnedJob{};
    }

    std::mutex mutex;
    std::vector<ReturnedJob> returned;
    std::vector<NotifiedRecord> notified;
    std::atomic<SigBase*> followUp{nullptr};
    std::atomic<int32_t> followUpPid{0};
    std::atomic<bool> followUpSent{false};
    std::string holderText;
};

// The transport device hosted, as in the robot module, beside the simulated FPGA by a device process "PelkoRobot" in a
// block with an event controller and a process with the block's device locking, through the INIT phases. The device is
// the program's one instance, so one host serves every test of the program; it is made on first use and ends with the
// tests.
class TransportDeviceHost
{
public:
    static TransportDeviceHost& instance();
    static void destroy();

    // Runs work on the device's host thread and waits for it.
    static void OnDevice(const std::function<void(DeviceTransport&)>& work)
    {
        std::string text;
        BLDCDeviceCallSig::call(
            DeviceTransport::instance(),
            [&](std::string&) {
                work(DeviceTransport::instance());
                return 0;
            },
            text);
    }
    // The device's state as a test starts it: nothing initialised, not operating, no subscribers.
    static void ResetDevice(uint32_t flags = 0, uint8_t operating = 0)
    {
        OnDevice([&](DeviceTransport& device) {
            device.initStateFlags = flags;
            device.operating = operating;
            device.subscribers.clear();
            device.enclosureInstalled = 0;
            device.TMC_current = CTALP();
        });
    }

    // The simulated controller, so that the device's sensor interrupt is connected at INIT phase 4.
    InterruptController interrupts;
    FPGASimulDriver fpga;
    std::unique_ptr<OpSeqDeviceProcess> process;
    // The locking device and master of the block, as the module's main process has them.
    std::unique_ptr<OpSeqDeviceProcess> locking;
    ControllerBlock block;

private:
    TransportDeviceHost();
    ~TransportDeviceHost();
};
