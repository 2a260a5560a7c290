/*
 * Keeps the sampler's view of the current sample in step with analysis events, and runs the
 * sampler jobs on its channel. An aborted analysis queues a clean-up action under the robot lock;
 * it is forwarded to this device, where doAction starts it and, once its sub-action has returned,
 * finishes it. Jobs without a sub-action finish within startJob. The remote client serves both the
 * limit job and newly opened connections, and must be registered in initPhase2 before partners can
 * be reached.
 */
#include "DeviceSampler.h"

#include "ActionDeviceSelectionValve.h"
#include "ActionSampler.h"
#include "ActionTransportLink.h"
#include "Assertion.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EventSignal.h"
#include "FixedPoint.h"
#include "InitSignal.h"
#include "OpSeqActionLocked.h"
#include "OpSeqActionSerial.h"
#include "RemotePressLimitEventSig.h"
#include "RobotLockedAction.h"
#include "SamplerObsFail.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(DeviceSampler, OpSeqDeviceGeneric, SignalType::KIND_OTHER, "DeviceSampler")

namespace
{
constexpr const char* NAME = "DeviceSampler";
constexpr const char* HIGH_PRESS_LIMIT_SERVICE = "HighPressLimit";
constexpr int32_t SERVICE_CONNECTIONS = 1;
constexpr int32_t SERVICE_CHANGE_EVENT = 3525;
constexpr const char* INJECT_NAME = "INJECT";
constexpr const char* INJECT_FORMAT = " %s";
constexpr const char* INJECT_HEADER = "Time,Mode,Pos,Vol,Npos,NVol,IPrg";
constexpr int32_t INJECT_LINES = 20;
constexpr int32_t INJECT_ENTRY_SIZE = 4;
constexpr const char* CLEANUP_ABORT_NAME = "CleanupAnaAbort";
constexpr const char* CLEANUP_DONE_NAME = "CleanupAbortDone";
}  // namespace

DeviceSampler* DeviceSampler::instance()
{
    static DeviceSampler device;
    return &device;
}

DeviceSampler::DeviceSampler() : OpSeqDeviceGeneric(false, 1, NAME, true, false)
{
    // The sample position starts with all five parts at 1, while actualPosition keeps its default
    // until a sample is injected.
    samplePosition.Set(1, 1, 1, 1, 1);
}

DeviceSampler::~DeviceSampler() = default;

int64_t DeviceSampler::scaledVolume(const FixedPoint& value)
{
    // The 3 asks for three decimal places: a volume of 2.5 becomes 2500.
    return value.getRaw64At(3);
}

void DeviceSampler::initPhase2(InitSignal* signal)
{
    highPressLimitClient.registerClient(this, HIGH_PRESS_LIMIT_SERVICE, SERVICE_CONNECTIONS, SERVICE_CHANGE_EVENT, true,
                                        false, signal->getPid("RemoteClientAdminProcess", true));
    injectLog = std::make_unique<DiagBuffer>(INJECT_NAME, INJECT_FORMAT, DIAG_RAM, INJECT_LINES, DIAG_TS_SECONDS,
                                             INJECT_ENTRY_SIZE);
    // The column names go in first, ahead of any injection entry. The log exists only from here
    // until deinitPhase5.
    injectLog->enterString(INJECT_HEADER);
}

void DeviceSampler::deinitPhase5(DeInitSignal*)
{
    injectLog.reset();
}

void DeviceSampler::connectionOpened(const TARemoteServiceProxy::Connection& connection)
{
    // A partner that connects late gets the limit at once, without waiting for a
    // JOB_SET_HIGH_PRESS_LIMIT.
    sendHighPressLimit(connection.rsid);
}

void DeviceSampler::sendHighPressLimit(uint16_t rsid)
{
    highPressLimitClient.sendRemoteSignal(new RemotePressLimitEventWrapperSig(rsid, 0, HIGH_PRESS_LIMIT), rsid);
}

void DeviceSampler::handleEvent(EventSignal* signal)
{
    switch (signal->getEventId())
    {
    case EVENT_SAMPLE_DONE:
        actualPosition.Clear();
        actualVolume = NO_VOLUME;
        sampleName.clear();
        break;
    case EVENT_SAMPLE_INJECTED:
        // Copies the position, so a later change of samplePosition leaves the injected one as it
        // was.
        actualPosition = samplePosition;
        break;
    case EVENT_ANALYSIS_ABORTED:
    {
        // Lock 17 is the transport's 1 plus the selection valves' 16, because the clean-up closes
        // valves that DeviceSV guards with its own 16.
        OpSeqActionLocked* locked = createRobotLockedAction(LOCK_TRANSPORT_AND_VALVES, CLEANUP_ABORT_NAME);
        auto* cleanup = new ActionSampler(ActionSampler::JOB_CLEANUP_ABORT, 0, nullptr, 0, nullptr);
        // Done, abort and error share trigger 568, so whatever waits for it continues however the
        // clean-up ends; an error is told apart by event 33200. These are set before the action is
        // handed over.
        cleanup->setDoneTrigger(TRIGGER_CLEANUP);
        cleanup->setAbortTrigger(TRIGGER_CLEANUP);
        cleanup->setErrorTrigger(TRIGGER_CLEANUP);
        cleanup->setErrorEvent(EVENT_CLEANUP_FAILED);
        locked->forwardToDevice(cleanup);
        locked->execute();
        break;
    }
    default:
        break;
    }
}

void DeviceSampler::abortStart()
{
    // The sample's state and actual volume are reset before the base class starts its own abort
    // handling.
    setSampleState(0);
    actualVolume = NO_VOLUME;
    OpSeqDeviceGeneric::abortStart();
}

void DeviceSampler::abortDone()
{
    OpSeqDeviceGeneric::abortDone();
    OpSeqActionLocked* locked = createRobotLockedAction(LOCK_TRANSPORT_AND_VALVES, CLEANUP_DONE_NAME);
    // This goes straight to the valve device, not through a job of this one, so finishJob has no
    // part in it.
    locked->forwardToDevice(new ActionDeviceSelectionValve(ActionDeviceSelectionValve::JOB_SV_CLOSE_ALL));
    locked->execute();
}

void DeviceSampler::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<ActionSampler>(getCurrentAction(channel));
    if (action == nullptr)
        return;
    // State 0 is a fresh job; any other state means the sub-action started by startJob has
    // returned.
    if (getState(channel) == 0)
        startJob(*action, channel);
    else
        finishJob(channel);
}

void DeviceSampler::startJob(ActionSampler& action, uint32_t channel)
{
    switch (action.job)
    {
    case ActionSampler::JOB_CLEANUP_ABORT:
    {
        auto* composite = new OpSeqActionSerial;
        composite->addOpSeqAction(new ActionDeviceSelectionValve(ActionDeviceSelectionValve::JOB_SV_CLOSE_ALL));
        executeSubAction(composite, channel);
        return;
    }
    case ActionSampler::JOB_NEEDLE_TO_TARGET:
    {
        auto* composite = new OpSeqActionSerial;
        composite->addOpSeqAction(new ActionTransportLink(ActionTransportLink::JOB_MOVE_TO_POS, action.target, 0, 0));
        executeSubAction(composite, channel);
        return;
    }
    // No sub-action is started, so the action ends in this pass and finishJob is not reached.
    case ActionSampler::JOB_DRAW:
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    case ActionSampler::JOB_SET_HIGH_PRESS_LIMIT:
        // With no partner connected the loop sends nothing and the job still ends as done.
        for (const TARemoteServiceProxy::Connection& connection : highPressLimitClient.connections())
            sendHighPressLimit(connection.rsid);
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    default:
        PANIC((std::string("Unknown Action: ") + ActionSampler::jobName(action.job)).c_str());
        // Should the panic return, the job is refused rather than left on the channel.
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
}

void DeviceSampler::finishJob(uint32_t channel)
{
    OpSeqAction* returned = getReturnedAction(channel);
    // The composite's reply is the default result; if nothing came back, the job ends as a
    // dependent failure and not as a success.
    int32_t result = returned != nullptr ? returned->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
    if (OpSeqAction* failed = getFailedReturnedAction(channel))
    {
        SamplerObsFail::enter(getName(), *failed);
        // The type of the failed step decides how its code is read, since a number has meaning
        // only within its action's own table. A missing vial or an invalid position from the
        // transport becomes the sampler's 6 or 7, which resultText can name; other transport
        // failures keep the composite's reply.
        if (signalCast<ActionTransportLink>(failed) != nullptr)
        {
            if (failed->getReply() == ActionTransportLink::RE_VIAL_POS_NOT_VALID)
                result = ActionSampler::RE_VIAL_POS_NOT_VALID;
            else if (failed->getReply() == ActionTransportLink::RE_VIAL_MISSING)
                result = ActionSampler::RE_VIAL_MISSING;
        }
        else if (signalCast<ActionSampler>(failed) != nullptr && failed->getReply() == ActionSampler::RE_VIAL_MISSING)
            result = ActionSampler::RE_VIAL_MISSING;
    }
    finishAction(result, channel);
}
