/*
 * Queues calibration jobs and runs them on the robot one after another, and runs calibration
 * commands sent in service mode. Notifications fill or clean the queue, continueProcessing()
 * starts one action for the whole queue, and doAction() leads each action through its steps. The
 * transport jobs come from the AutoCalibTransportJobs service and run as sub-actions; each brings
 * control back to doAction() with a higher state. Triggers tell the rest of the system when jobs
 * are pending, running or done.
 */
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
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <cctype>

namespace
{
TraceScope autoCalibScope("DeviceAutoCalib");
// Must be upper case, since the requested keyword is converted before the comparison.
constexpr const char* LISTING = "CALIBJOBS";
constexpr int32_t VARIANT_REMOVE_DOMAIN = 2;
// A sub-action started in state 20 comes back in state 21, so the number after a step is taken by
// its return. STEP_END is used only as a local value and starts no sub-action.
constexpr int32_t STEP_NEXT = 20;
constexpr int32_t STEP_HOME = 80;
constexpr int32_t STEP_END = 82;
// The transport and the Z axis.
constexpr uint32_t ROBOT_LOCK_MASK = 1;
constexpr int32_t TOKEN_SERVICE_MEASURE = 19402;
constexpr int32_t TOKEN_SERVICE_CALIB_STORE = 19403;
constexpr int32_t TOKEN_SERVICE_CALIB_ZERO = 19404;
constexpr int32_t EVENT_MEASURE_DONE = 29525;
constexpr int32_t EVENT_MEASURE_ABORTED = 29526;
constexpr int32_t EVENT_MEASURE_FAILED = 29527;
// The event parameter of a service store.
constexpr int32_t STORE_EVENT_PARAMETER = 123;
}  // namespace

DeviceAutoCalib* DeviceAutoCalib::getInstance()
{
    static DeviceAutoCalib device;
    return &device;
}

DeviceAutoCalib::DeviceAutoCalib() : BedDevice("DeviceAutoCalib", autoCalibScope, false, 1, true) {}

DeviceAutoCalib::~DeviceAutoCalib() = default;

void DeviceAutoCalib::setupPhase2() {}

void DeviceAutoCalib::registerList()
{
    RegisterListing(getHostPid(), LISTING, false);
}

// Adds a job, or removes the queued jobs of one domain, then reports whether anything is left and
// tries to start it.
void DeviceAutoCalib::addCalibJob(CalibJobAutoCalibNotification* signal)
{
    // The job must be taken out before the signal is freed.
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
        // Both KB and KD must match. A job already running has left the queue and is not touched.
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
    // While an action runs nothing new is started: executeScheduled() looks at the queue again
    // after each job and picks up the additions.
    if (!mayExecute() || !isIdle(0))
        return;
    runLocked(new ActionAutoCalib(ActionAutoCalib::JOB_EXEC_SCHEDULED_CALIB_JOB), "ContinueProcessingAutoCalibJobs",
              nullptr, 0);
}

// Wraps the job in a robot lock and sends it to this device. Events and the completion signal are
// attached only when a controller command started it.
void DeviceAutoCalib::runLocked(ActionAutoCalib* job, const char* name, TotabSignal* command, int32_t eventParameter)
{
    OpSeqActionLocked* locked = MakeRobotLockedAction(ROBOT_LOCK_MASK, name);
    OpSeqAction* outer = job;
    // Without a lock action the job itself becomes the outer one and runs directly.
    if (locked != nullptr)
    {
        locked->forwardToDevice(job);
        outer = locked;
    }
    if (command != nullptr)
    {
        // Set on the outer action, so the events report the end of the whole locked sequence and
        // not just of the job inside it.
        outer->setDoneEvent(EVENT_MEASURE_DONE);
        outer->setAbortEvent(EVENT_MEASURE_ABORTED);
        outer->setErrorEvent(EVENT_MEASURE_FAILED);
        outer->setParam(eventParameter);
        // The completion signal moves to the action here, which has to happen before the caller
        // returns the command.
        if (SigBase* completion = command->takeSyncSignalIfAny())
            outer->setReplySignal(completion);
    }
    executeActionToSelf(outer);
}

bool DeviceAutoCalib::handleTotabSignal(TotabSignal* signal)
{
    const int32_t token = signal->getToken();
    // Foreign tokens are left unanswered and reported as not handled.
    if (token != TOKEN_SERVICE_MEASURE && token != TOKEN_SERVICE_CALIB_STORE && token != TOKEN_SERVICE_CALIB_ZERO)
        return false;
    int32_t reply = 0;
    if (!serviceMode)
        reply = RE_NOT_IN_SERVICE_MODE;
    else if (token == TOKEN_SERVICE_MEASURE)
    {
        const int32_t drawer = signal->getInt(0, 0);
        if (drawer < 0)
            reply = RE_INVALID_DRAWER;
        else
        {
            // Counted when accepted, so a measurement that ends can see that others are still to
            // come and leave out the homing.
            ++pendingServiceMeasurements;
            runLocked(new ActionAutoCalib(ActionAutoCalib::JOB_EXEC_SERVICE_CALIB_DRAWER, drawer),
                      signal->getInstruction().c_str(), signal, drawer);
        }
    }
    else if (token == TOKEN_SERVICE_CALIB_STORE)
        runLocked(new ActionAutoCalib(ActionAutoCalib::JOB_EXEC_SERVICE_CALIB_STORE), signal->getInstruction().c_str(),
                  signal, STORE_EVENT_PARAMETER);
    else
        runLocked(new ActionAutoCalib(ActionAutoCalib::JOB_EXEC_SERVICE_CALIB_ZERO), signal->getInstruction().c_str(),
                  signal, 0);
    // The reply tells only that the command was accepted; how the job ended is reported later by
    // the events set in runLocked().
    signal->setReplyCode(reply);
    signal->setAck(reply == 0 ? 1 : 0);
    signal->ReturnToSender();
    return true;
}

void DeviceAutoCalib::abortDone()
{
    BedDevice::abortDone();
    // Waiting measurements are written off and the done trigger is sent for them once; without
    // any, no trigger is sent.
    if (pendingServiceMeasurements > 0)
    {
        pendingServiceMeasurements = 0;
        EventController::sendTrigger(TRIGGER_SERVICE_DONE);
    }
}

// Called again after each sub-action, so the execute methods choose their next step from the
// channel state.
void DeviceAutoCalib::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<ActionAutoCalib>(getCurrentAction(channel));
    if (action == nullptr)
    {
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    // Traced in the first state only, otherwise each step would repeat the line.
    if (getState(channel) == 0)
        TRACE_STREAM(traceScope(), 1, "::doAction: " << ActionAutoCalib::jobName(action->job) << ":");
    switch (action->job)
    {
    case ActionAutoCalib::JOB_EXEC_SCHEDULED_CALIB_JOB:
        executeScheduled(*action, channel);
        return;
    case ActionAutoCalib::JOB_EXEC_SERVICE_CALIB_DRAWER:
        executeServiceDrawer(*action, channel);
        return;
    case ActionAutoCalib::JOB_EXEC_SERVICE_CALIB_STORE:
    case ActionAutoCalib::JOB_EXEC_SERVICE_CALIB_ZERO:
        executeServiceCommand(*action, channel);
        return;
    default:
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
}

void DeviceAutoCalib::finishAction(int32_t resultCode, uint32_t channel)
{
    if (auto* action = signalCast<ActionAutoCalib>(getCurrentAction(channel)))
    {
        // Stored before the base class finishes the action, after which the channel may no longer
        // hold it.
        action->result = resultCode;
        TRACE_STREAM(traceScope(), 1,
                     "::finishAction: " << ActionAutoCalib::jobName(action->job) << ", Reply=" << resultCode << " = "
                                        << ActionAutoCalib::resultText(resultCode));
    }
    BedDevice::finishAction(resultCode, channel);
}

// Runs the queue to its end and then sends the robot home. p0 counts the jobs started and p1 those
// that failed: three jobs with one failure end with 3 and 1.
void DeviceAutoCalib::executeScheduled(ActionAutoCalib& action, uint32_t channel)
{
    AutoCalibTransportJobs* jobs = ServiceSlot<AutoCalibTransportJobs>::Get();
    int32_t step = getState(channel);
    if (step == 0)
    {
        TRACE_STREAM(traceScope(), 1, ": start execution of " << queue.size() << " calib jobs.");
        if (!mayExecute() || jobs == nullptr)
        {
            // Having nothing to run is no error, and no start or end trigger is sent.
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
        // A failed job does not stop the run; only an abort does, and it also skips the homing.
        step = action.result == OpSeqAction::RE_ABORTED ? STEP_END : STEP_NEXT;
    }
    else if (step == STEP_HOME + 1)
    {
        // The homing reply replaces that of the last job; failed jobs remain visible in p1.
        action.result = getReturnedAction(channel)->getReply();
        step = STEP_END;
    }
    if (step == STEP_NEXT)
    {
        // Asked again before each job, so a change of conditions during the run takes effect
        // between two jobs. It must imply a filled queue, because front() follows without a check.
        if (mayExecute())
        {
            ++action.p0;
            std::unique_ptr<CalibJob> job = std::move(queue.front());
            queue.pop_front();
            // Sent when the last job leaves the queue, thus before that job has run.
            if (queue.empty())
                EventController::sendTrigger(TRIGGER_NO_JOBS_PENDING);
            TRACE_STREAM(traceScope(), 1,
                         ": execute next calib job " << action.p0 << " (remaining " << queue.size() << " jobs):\n job: "
                                                     << job->toString());
            // Set before the sub-action starts, so its return arrives as STEP_NEXT + 1 each time
            // round the loop.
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

// Lists the pending jobs as "drawer,container", for example "2,1", below the keyword. The job now
// running is not among them.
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
        // Starts jobs that were queued while calibration was off.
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

// Measures one drawer in service mode. With two drawers requested, the first ends with one still
// pending and finishes without homing; the second finds none left and sends the robot home.
void DeviceAutoCalib::executeServiceDrawer(ActionAutoCalib& action, uint32_t channel)
{
    AutoCalibTransportJobs* jobs = ServiceSlot<AutoCalibTransportJobs>::Get();
    int32_t step = getState(channel);
    if (step == 0)
    {
        if (jobs == nullptr)
        {
            // Given back here as well, or the count would stay too high and later measurements
            // would skip the homing.
            --pendingServiceMeasurements;
            finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
            return;
        }
        EventController::sendTrigger(TRIGGER_SERVICE_BUSY);
        executeSubAction(jobs->calibCommand(CalibCmd(CalibCmd::SERVICE_CALIB_DRAWER, 0, 0, -1, action.p0, 0, 0, 0)),
                         channel);
        return;
    }
    if (step == 1)
    {
        action.result = getReturnedAction(channel)->getReply();
        --pendingServiceMeasurements;
        // After an abort the robot is not sent home; the done trigger still follows.
        if (action.result == OpSeqAction::RE_ABORTED)
            step = STEP_END;
        else if (pendingServiceMeasurements > 0)
        {
            // The robot stays where it is for the next drawer.
            finishAction(action.result, channel);
            return;
        }
        else
        {
            // Brings the count back to zero if abortDone() had cleared it before the decrement.
            pendingServiceMeasurements = 0;
            setState(STEP_HOME, channel);
            executeSubAction(jobs->home(this), channel);
            return;
        }
    }
    else if (step == STEP_HOME + 1)
    {
        // A failed measurement keeps its own result; the homing reply counts only if the
        // measurement succeeded.
        if (action.result == 0)
            action.result = getReturnedAction(channel)->getReply();
        step = STEP_END;
    }
    EventController::sendTrigger(TRIGGER_SERVICE_DONE);
    finishAction(action.result, channel);
}

// Runs store or zero as one single sub-action, without homing or triggers.
void DeviceAutoCalib::executeServiceCommand(ActionAutoCalib& action, uint32_t channel)
{
    AutoCalibTransportJobs* jobs = ServiceSlot<AutoCalibTransportJobs>::Get();
    // Any state but 0 means the sub-action has returned, and its reply becomes the result.
    if (getState(channel) != 0)
    {
        finishAction(getReturnedAction(channel)->getReply(), channel);
        return;
    }
    if (jobs == nullptr)
    {
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    const int32_t command = action.job == ActionAutoCalib::JOB_EXEC_SERVICE_CALIB_STORE ? CalibCmd::SERVICE_CALIB_STORE
                                                                                        : CalibCmd::SERVICE_CALIB_ZERO;
    executeSubAction(jobs->calibCommand(CalibCmd(command, 0, 0, -1, 0, 0, 0, 0)), channel);
}
