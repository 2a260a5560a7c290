#include "DeviceAutoCalib.h"

#include "ActionAutoCalib.h"
#include "AutoCalibTransportJobs.h"
#include "CalibJob.h"
#include "CalibJobAutoCalibNotification.h"
#include "EventController.h"
#include "EventSignal.h"
#include "ListSignal.h"
#include "OpSeqActionLocked.h"
#include "RegisterListing.h"
#include "RobotLockedActionMaker.h"
#include "ServiceSlot.h"
#include "Trace.h"

#include <algorithm>
#include <cctype>

namespace
{
TraceScope autoCalibScope("DeviceAutoCalib");
constexpr const char* LISTING = "CALIBJOBS";
constexpr int32_t VARIANT_REMOVE_DOMAIN = 2;
constexpr int32_t STEP_NEXT = 20;
constexpr int32_t STEP_HOME = 80;
constexpr int32_t STEP_END = 82;
// The transport and the Z axis.
constexpr uint32_t ROBOT_LOCK_MASK = 1;
}  // namespace

DeviceAutoCalib* DeviceAutoCalib::instance()
{
    static DeviceAutoCalib device;
    return &device;
}

DeviceAutoCalib::DeviceAutoCalib() : BedDevice("DeviceAutoCalib", autoCalibScope, false) {}

DeviceAutoCalib::~DeviceAutoCalib() = default;

void DeviceAutoCalib::setupPhase2() {}

void DeviceAutoCalib::registerList()
{
    RegisterListing(getHostPid(), LISTING, false);
}

void DeviceAutoCalib::addCalibJob(CalibJobAutoCalibNotification* signal)
{
    std::unique_ptr<CalibJob> job = signal->takeCalibJob();
    signal->free();
    if (job == nullptr)
        return;
    if (job->command.command == CalibCmd::EXECUTE_CALIB_DOMAIN)
    {
        TRACE_STREAM(traceScope(), 1, ": add calib job to queue " << job->toString());
        queue.push_back(std::move(job));
    }
    else if (job->command.command == CalibCmd::CONFIG_JOB && job->command.variant == VARIANT_REMOVE_DOMAIN)
    {
        TRACE_STREAM(traceScope(), 1, ": remove jobs (clean-up pending and obsolete jobs in queue) " << job->toString());
        std::erase_if(queue, [&](const std::unique_ptr<CalibJob>& queued) {
            if (queued->command.KB != job->command.KB || queued->command.KD != job->command.KD)
                return false;
            TRACE_STREAM(traceScope(), 1, " remove job " << queued->toString());
            return true;
        });
    }
    TRACE_STREAM(traceScope(), 1, ": currently " << queue.size() << " calib jobs pending.");
    if (queue.empty())
    {
        EventController::sendTrigger(TRIGGER_NO_JOBS_PENDING);
        return;
    }
    EventController::sendTrigger(TRIGGER_JOBS_PENDING);
    continueProcessing();
}

void DeviceAutoCalib::continueProcessing()
{
    if (!mayExecute() || !isIdle(0))
        return;
    auto* job = new ActionAutoCalib(ActionAutoCalib::JOB_EXEC_SCHEDULED_CALIB_JOB);
    OpSeqActionLocked* locked = MakeRobotLockedAction(ROBOT_LOCK_MASK, "ContinueProcessingAutoCalibJobs");
    if (locked == nullptr)
    {
        executeActionToSelf(job);
        return;
    }
    locked->forwardToDevice(job);
    executeActionToSelf(locked);
}

void DeviceAutoCalib::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<ActionAutoCalib>(getCurrentAction(channel));
    if (action == nullptr)
    {
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    if (getState(channel) == 0)
        TRACE_STREAM(traceScope(), 1, "::doAction: " << ActionAutoCalib::jobName(action->job) << ":");
    if (action->job == ActionAutoCalib::JOB_EXEC_SCHEDULED_CALIB_JOB)
        executeScheduled(*action, channel);
    else
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
}

void DeviceAutoCalib::finishAction(int32_t resultCode, uint32_t channel)
{
    if (auto* action = signalCast<ActionAutoCalib>(getCurrentAction(channel)))
    {
        action->result = resultCode;
        TRACE_STREAM(traceScope(), 1,
                     "::finishAction: " << ActionAutoCalib::jobName(action->job) << ", Reply=" << resultCode << " = "
                                        << ActionAutoCalib::resultText(resultCode));
    }
    BedDevice::finishAction(resultCode, channel);
}

void DeviceAutoCalib::executeScheduled(ActionAutoCalib& action, uint32_t channel)
{
    AutoCalibTransportJobs* jobs = ServiceSlot<AutoCalibTransportJobs>::Get();
    int32_t step = getState(channel);
    if (step == 0)
    {
        TRACE_STREAM(traceScope(), 1, ": start execution of " << queue.size() << " calib jobs.");
        if (!mayExecute() || jobs == nullptr)
        {
            finishAction(0, channel);
            return;
        }
        EventController::sendTrigger(TRIGGER_EXECUTION_STARTS);
        action.p0 = 0;
        action.p1 = 0;
        step = STEP_NEXT;
    }
    else if (step == STEP_NEXT + 1)
    {
        action.result = getReturnedAction(channel)->getReply();
        if (action.result != 0)
            ++action.p1;
        step = action.result == OpSeqAction::RE_ABORTED ? STEP_END : STEP_NEXT;
    }
    else if (step == STEP_HOME + 1)
    {
        action.result = getReturnedAction(channel)->getReply();
        step = STEP_END;
    }
    if (step == STEP_NEXT)
    {
        if (mayExecute())
        {
            ++action.p0;
            std::unique_ptr<CalibJob> job = std::move(queue.front());
            queue.pop_front();
            if (queue.empty())
                EventController::sendTrigger(TRIGGER_NO_JOBS_PENDING);
            TRACE_STREAM(traceScope(), 1,
                         ": execute next calib job " << action.p0 << " (remaining " << queue.size() << " jobs):\n job: "
                                                     << job->toString());
            setState(STEP_NEXT, channel);
            executeSubAction(jobs->calibJob(std::move(job)), channel);
            return;
        }
        TRACE_STREAM(traceScope(), 1,
                     ": execution of " << action.p0 << " calib jobs executed, " << action.p1 << " failed.");
        setState(STEP_HOME, channel);
        executeSubAction(jobs->home(this), channel);
        return;
    }
    EventController::sendTrigger(TRIGGER_EXECUTION_ENDS);
    finishAction(action.result, channel);
}

bool DeviceAutoCalib::handleListSignal(ListSignal* signal)
{
    std::string keyword = signal->getKeyword();
    std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (keyword != LISTING)
        return false;
    signal->addLine(keyword);
    for (const auto& job : queue)
        signal->addLine(std::to_string(job->location.drawer) + "," + std::to_string(job->location.container));
    signal->returnToRequester();
    return true;
}

void DeviceAutoCalib::handleEvent(EventSignal* signal)
{
    switch (signal->getEventId())
    {
    case EVENT_CALIBRATION_ACTIVE:
        TRACE_STREAM(traceScope(), 1, ": calibration activated.");
        calibrationActive = true;
        continueProcessing();
        break;
    case EVENT_CALIBRATION_INACTIVE:
        TRACE_STREAM(traceScope(), 1, ": calibration deactivated.");
        calibrationActive = false;
        break;
    case EVENT_SERVICE_MODE_ON:
        TRACE_STREAM(traceScope(), 1, ": service mode activated.");
        serviceMode = true;
        break;
    case EVENT_SERVICE_MODE_OFF:
        TRACE_STREAM(traceScope(), 1, ": service mode deactivated.");
        serviceMode = false;
        break;
    default:
        break;
    }
}
