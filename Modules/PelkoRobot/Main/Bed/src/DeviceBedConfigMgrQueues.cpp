// The calibration jobs the manager queues while the bed changes, their emission to the calibration
// device, and the calibration device's replies.
#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_ProcessCalibJobReply.h"
#include "BedConfigResult.h"
#include "CalibJob.h"
#include "CalibJobNotification.h"
#include "DeviceRobotCalibration.h"
#include "HwPayloadContainer.h"
#include "ODFObject_PelkoRackBase.h"
#include "Trace.h"

namespace
{
constexpr int32_t VARIANT_CONFIGURE_DOMAIN = 1;
constexpr int32_t VARIANT_REMOVE_DOMAIN = 2;
constexpr int32_t LEVEL_DOMAIN = 2;
constexpr int32_t QUALITY = 100;
// The steps of a calibration reply whose emission runs as a sub-action: a query's, a domain job's.
constexpr int32_t STEP_QUERY_REPLY = 20;
constexpr int32_t STEP_DOMAIN_REPLY = 40;
}  // namespace

// Queues the job that sets up the calibration domain of a payload: its reference marks and its
// extent, both turned into bed coordinates through the payload's frame. Nothing is sent until
// emitCalibJobs drains the queue.
void DeviceBedConfigMgr::queuedUpdateCalibJob_CreatePayLoad(const HwPayloadContainer& payload, int32_t domainType,
                                                            const ChangeId& stamp)
{
    const ODFObject_PelkoRackBase& rack = *payload.rack;
    CMRC points("InitialCMRs");
    for (size_t mark = 0; mark < rack.refmarkPositions.size(); ++mark)
    {
        // The index in refmarkPositions becomes the first value of the point, so the order of the
        // marks matters. The positions hold just x and y; the rack's one refmarkHeight serves as
        // z.
        const ODF_Vector2D& at = rack.refmarkPositions[mark];
        // A mark without a radius entry gets 0.0: with three positions and two radii, the third
        // mark is still added.
        points.addPoint(CMR(static_cast<int32_t>(mark), payload.frame.toBed(Vector3(at.x, at.y, rack.refmarkHeight)),
                            mark < rack.refmarkRadii.size() ? rack.refmarkRadii[mark] : 0.0, QUALITY));
    }
    // The range comes from the two extension corners of the rack, not from the marks, so it does
    // not depend on how many marks there are.
    CRESR range;
    range.extend(payload.frame.toBed(Vector3(rack.extensionlo.x, rack.extensionlo.y, rack.refmarkHeight)));
    range.extend(payload.frame.toBed(Vector3(rack.extensionhi.x, rack.extensionhi.y, rack.refmarkHeight)));
    auto job = std::make_unique<CalibJob>(CalibCmd(CalibCmd::CONFIG_JOB, VARIANT_CONFIGURE_DOMAIN, 0, LEVEL_DOMAIN,
                                                   payload.record.drawer, payload.record.container, 0, 0),
                                          domainType, payload.name, points, range, stamp);
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr::queuedUpdateCalibJob_CreatePayLoad");
    TRACE_STREAM(traceScope(), 1, " calib job: " << job->toString());
    calibQueue.push_back(std::move(job));
}

// Takes plain numbers instead of a payload, so the removal can be queued without one at hand. They
// must be the drawer and container from the payload's record, under which the domain was
// configured.
void DeviceBedConfigMgr::queuedUpdateCalibJob_RemovePayLoad(int32_t drawer, int32_t position, const ChangeId& stamp)
{
    auto job = std::make_unique<CalibJob>(
        CalibCmd(CalibCmd::CONFIG_JOB, VARIANT_REMOVE_DOMAIN, 0, LEVEL_DOMAIN, drawer, position, 0, 0), stamp);
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr::queuedUpdateCalibJob_RemovePayLoad");
    TRACE_STREAM(traceScope(), 1, " calib job: " << job->toString());
    calibQueue.push_back(std::move(job));
}

// Two addresses travel in this job. The command names the payload by its own record, while the
// DrawerContainerRef names the location as the caller addressed it, and processCalibJobReply finds
// the location again by the latter. The stamp must be newer than the one in the location's
// calibration state, or the reply is not taken.
void DeviceBedConfigMgr::queuedUpdateCalibJob_QueryCalibrationForLocation(int32_t T, int32_t R,
                                                                          const HwPayloadLocation& location,
                                                                          const HwPayloadContainer& payload,
                                                                          const ChangeId& stamp)
{
    auto job = std::make_unique<CalibJob>(CalibCmd(CalibCmd::QUERY_CALIB_CQL, 0, 0, LEVEL_DOMAIN, payload.record.drawer,
                                                   payload.record.container, 0, 0),
                                          DrawerContainerRef(T, R), location.smallestDiameter(), stamp);
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr::queuedUpdateCalibJob_QueryCalibrationForLocation");
    TRACE_STREAM(traceScope(), 1, " calib job create: " << job->toString());
    calibQueue.push_back(std::move(job));
}

// Sends the queued jobs in the order they were queued, so a domain configured before a query also
// leaves before it. The queue is empty afterwards.
void DeviceBedConfigMgr::emitCalibJobs(BedConfigMgrAction& action)
{
    TRACE_STREAM(traceScope(), 1, " queued updates:");
    const int32_t calibrationHost = DeviceRobotCalibration::getInstance()->getHostPid();
    while (!calibQueue.empty())
    {
        std::unique_ptr<CalibJob> job = std::move(calibQueue.front());
        calibQueue.pop_front();
        // The text is made before the job is moved into the notification, which owns it from then
        // on.
        const std::string text = job->toString();
        TRACE_STREAM(traceScope(), 1, " " << text);
        action.appendDetailLine(text);
        (new CalibJobNotification(std::move(job)))->Send(calibrationHost);
    }
}

// Returns true when the action is finished and false while an emission runs as its sub-action. The
// first pass handles the reply and starts the emission; the pass after it just reports success.
bool DeviceBedConfigMgr::jobProcessCalibJobReply(BedConfigMgrAct_ProcessCalibJobReply& action, uint32_t channel,
                                                 int32_t& result)
{
    const int32_t step = getState(channel);
    // An emission started from step 20 comes back at 21, and one from 40 at 41. Without this test
    // the reply would be processed a second time.
    if (step == STEP_QUERY_REPLY + 1 || step == STEP_DOMAIN_REPLY + 1)
    {
        result = 0;
        return true;
    }
    Emission emission = Emission::COLLECTOR;
    const int32_t emitFrom = processCalibJobReply(action, emission, result);
    if (emitFrom == 0)
        return true;
    emitAsSubAction(emission, emitFrom, channel);
    return false;
}

// Takes the job out of the action, updates the calibration state of its location and chooses what
// follows. The return value is the step to emit from, or 0 when nothing is to be emitted, in which
// case result already holds the outcome.
int32_t DeviceBedConfigMgr::processCalibJobReply(BedConfigMgrAct_ProcessCalibJobReply& action, Emission& emission,
                                                 int32_t& result)
{
    result = 0;
    std::unique_ptr<CalibJob> job = action.takeCalibJob();
    if (job == nullptr)
        return 0;
    TRACE_STREAM(traceScope(), 1, getName() << ": process calib job reply: " << job->toString());
    const int32_t type = job->command.command;
    // Replies to other commands, such as CONFIG_JOB, end here with result 0.
    if (type != CalibCmd::QUERY_CALIB_CQL && type != CalibCmd::REQUEST_CALIB_DOMAIN &&
        type != CalibCmd::EXECUTE_CALIB_DOMAIN)
        return 0;
    HwPayloadLocation* location = nullptr;
    // The grid may have lost its association since the job was queued; that error then becomes the
    // result of the action.
    result = resolveLocation(job->location.drawer, job->location.container, location);
    if (result != 0)
        return 0;
    LocationCalibState& state = location->calibState;
    // A domain job carries the stamp of the location that asked for it: its reply counts unless the
    // location changed since. A query counts when it is newer than what the location knows.
    const bool takes = type == CalibCmd::QUERY_CALIB_CQL ? state.stamp.isOlderThan(job->SO)
                                                         : !job->SO.isOlderThan(state.stamp);
    // With the state's stamp at 5, a query reply stamped 5 is dropped and one stamped 6 is taken.
    // A domain reply stamped 5 is taken, because its request was sent with the state's own stamp.
    // A reply that is not taken leaves the state alone, and the steps below go on with the state
    // as it was.
    if (takes)
    {
        state.stamp.take(job->SO);
        // A domain reply does not change the required quality, so what it reached is judged
        // against the values the query brought.
        if (type == CalibCmd::QUERY_CALIB_CQL)
            state.required = job->required;
        state.current = job->reached;
        state.accessible = state.current.meets(state.required.CQLMR, state.required.CQLHC);
    }
    UserAccessGrid* grid = nullptr;
    if (findGrid(job->location.drawer, job->location.container, grid) == 0)
    {
        // The newer stamp passes from the location to the grid and on to the manager. Locations of
        // the built-in racks have no grid and reach the manager's stamp directly.
        grid->calibStamp.takeIfNewer(state.stamp);
        calibStamp.takeIfNewer(grid->calibStamp);
    }
    else
        calibStamp.takeIfNewer(state.stamp);
    suppressEvents = false;
    sendChangeEvents();
    const int32_t emitFrom = type == CalibCmd::QUERY_CALIB_CQL ? STEP_QUERY_REPLY : STEP_DOMAIN_REPLY;
    // An accessible location is offered to the collector; a query of one that is not asks for its domain.
    if (state.accessible)
    {
        queuedUpdateFCPositionStore_CreateLocation(job->location.drawer, job->location.container, *location);
        emission = Emission::COLLECTOR;
        return emitFrom;
    }
    // A domain reply that still falls short ends with an error instead of a new request; otherwise
    // request and reply could follow each other without end.
    if (type != CalibCmd::QUERY_CALIB_CQL)
    {
        result = RE_NOT_CALIBRATED;
        return 0;
    }
    // The request goes out with the state's current stamp, which lets its reply pass the test
    // above as long as the location has not changed in between.
    auto request = std::make_unique<CalibJob>(CalibCmd(CalibCmd::REQUEST_CALIB_DOMAIN, 0, 0, -1, job->command.KB,
                                                       job->command.KD, 0, 0),
                                              job->location, state.required, state.stamp);
    TRACE_STREAM(traceScope(), 1, getName() << ": calib job create: " << request->toString());
    calibQueue.push_back(std::move(request));
    // The request waits in calibQueue, so this case needs the calibration emission, where the
    // accessible case needs the collector's.
    emission = Emission::CALIBRATION;
    return emitFrom;
}
