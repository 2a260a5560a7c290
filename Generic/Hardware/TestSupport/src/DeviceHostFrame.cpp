/*
 * Builds, drives and dismantles a device process with its surrounding services, inside one block.
 * The order of calls is construction, making the devices, Start, ActivateTags, repeated Cycle
 * calls, then End. Run carries the work into the block, where the per-block services are created
 * and destroyed. The init signal made in the constructor is kept for the INIT phases in Start and
 * released in End.
 */
#include "DeviceHostFrame.h"

#include "AcquisitionController.h"
#include "AppProcess.h"
#include "BLDCMotorOpSeqDev.h"
#include "CallInHost.h"
#include "CoreConfiguration.h"
#include "EventControllerInstance.h"
#include "EventTargetRecorder.h"
#include "HardwareTestSupport.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceSerial.h"
#include "OpSeqDeviceWait.h"
#include "TagCore.h"
#include "TimeOverSignal.h"
#include "TraceSignalProbe.h"
#include "UserConds.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

DeviceHostFrame::DeviceHostFrame(int32_t block, EventTargetRecorder& events, const char* coreName,
                                 const char* hostName, int cyclesPerWaitTick, const std::function<void()>& beforeHost)
    : block(block), cyclesPerWaitTick(cyclesPerWaitTick)
{
    tags = std::make_unique<TagCore>(block);
    Run([&] {
        core = std::make_unique<CoreConfiguration>(coreName);
        core->SetInterruptsOpen(true);
        init = new InitSignal(block, 0);
        events.Enter(*init);
        // Set only while the controller, beforeHost's objects and the host are constructed; it is
        // cleared again below, though init itself lives on.
        AppProcess::SetInitSignal(init);
        controller = std::make_unique<EventControllerInstance>(true);
        if (beforeHost)
            beforeHost();
        host = std::make_unique<OpSeqDeviceProcess>(hostName, true, 25);
        AppProcess::SetInitSignal(nullptr);
    });
}

// Defined here, where the types held by the unique_ptr members are complete; the header only
// forward-declares them.
DeviceHostFrame::~DeviceHostFrame() = default;

void DeviceHostFrame::Start(const std::vector<AcquisitionChannelClient*>& acquired)
{
    Run([&] {
        host->Start();
        AcquisitionController* acquisition = AcquisitionController::instance();
        // The host plays the raw-data timer as well: the trigger channel's signals come to it.
        acquisition->ConfigureRawData(-1, host->GetPid(), Rational(5, 1000));
        acquisition->defineChannel(1, 1, 0, host->GetPid(), 0, 24, 8, true, 0);
        // Devices are attached before the acquisition starts and before the INIT phases run.
        for (AcquisitionChannelClient* device : acquired)
            acquisition->attachToChannel(1, device);
        acquisition->Start();
        runInitPhase(1, init);
        runInitPhase(2, init);
        OpSeqDeviceWait* waitDevice = OpSeqDeviceWait::instance();
        waitDevice->setTestTime(true);
        // Cycle sends its ticks to this pid, so it must not be called before Start.
        waitPid = waitDevice->GetPid();
    });
}

void DeviceHostFrame::ActivateTags(const std::vector<BLDCMotorOpSeqDev*>& axes)
{
    // The tag handler tells the host of each activation; every tag is registered before it does.
    CallInHost(*axes.front(), [&] {
        // axes must not be empty, as its first axis selects the host thread on which all of them
        // are registered.
        for (BLDCMotorOpSeqDev* axis : axes)
            axis->registerTag(1, tags->Pid());
    });
    EXPECT_TRUE(WaitUntil([&] {
        bool valid = true;
        CallInHost(*axes.front(), [&] {
            // One invalid tag makes the whole look false, and the wait then polls again. The flags
            // are read on the host thread, not on the test's.
            for (BLDCMotorOpSeqDev* axis : axes)
                valid = valid && axis->getTag().isTagDataValid();
        });
        return valid;
    })) << "the tags did not become valid";
}

void DeviceHostFrame::Cycle()
{
    AcquisitionController::instance()->tick();
    // With cyclesPerWaitTick 4, calls 4, 8 and 12 send a wait tick; the others only tick the
    // acquisition. The value must not be 0, as it is a divisor.
    if (++cycles % cyclesPerWaitTick == 0)
        OSUtil::Send(new TimeOverSignal(0, nullptr, OpSeqDeviceWait::PERIOD_MS, 0), waitPid);
}

void DeviceHostFrame::End(const std::function<void()>& endDevices)
{
    Run([&] {
        // The host ends before the devices it serves, so its process no longer works on them while
        // endDevices destroys them.
        host.reset();
        endDevices();
        AcquisitionController::destroyInstance();
        OpSeqDeviceSerial::destroyInstance();
        OpSeqDeviceWait::destroyInstance();
        TraceSignalProbe::destroyInstance();
        // The controller ends before the block's condition sets go: its thread may still read them.
        controller.reset();
        UserConds::destroy();
        core.reset();
    });
    if (init != nullptr)
        init->free();
    init = nullptr;
    // The tag processes were made first, before the core and the devices, and go last.
    tags.reset();
}

void DeviceHostFrame::Run(const std::function<void()>& body) const { RunInBlock(block, body); }
