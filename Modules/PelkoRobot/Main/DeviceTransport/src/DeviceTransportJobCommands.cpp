// The instrument commands that start transport jobs: the moves of the virtual Y/theta tool and of a
// tool to a Cartesian position, and the marker test and scan. Each job runs in a robot-locked action
// on this device; the command is answered at once, the job's end through the command's completion.
#include "DeviceTransport.h"

#include "ActionDeviceTransport.h"
#include "CTALP.h"
#include "ContourBasedPathComputation.h"
#include "DeviceTransportTrace.h"
#include "MoveDestinationValidation.h"
#include "OpSeqActionLocked.h"
#include "OpSeqActionSerial.h"
#include "ReferenceMarkScanData.h"
#include "ReferenceMarkScanData_ThetaY2DScan.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "RobotLockedActionMaker.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TransportJobFactories.h"

#include <algorithm>
#include <memory>
#include <sstream>

namespace
{
// The locks of the transport and the Z axis.
constexpr uint32_t TRANSPORT_AND_Z_AXIS = 1;
// commandMoveCartesian checks a tool number only against the first and last of these, so they must
// stay without gaps, with the needle lowest and the detector highest.
constexpr int32_t TOOL_NEEDLE = 1;
constexpr int32_t TOOL_FCVALVE = 2;
constexpr int32_t TOOL_BEAM = 3;
constexpr int32_t TOOL_DETECTOR = 4;
// The scan of a marker: its nominal radius and pattern.
constexpr double SCAN_RADIUS_NOMINAL = 4000.0;
constexpr uint32_t SCAN_POLYGON_CORNERS = 15;
constexpr double SCAN_RANGE_FACTOR = 3.5;
constexpr uint32_t SCAN_SEARCH_CORNERS = 8;
constexpr double SCAN_TRACK_DISTANCE = 1000.0;
constexpr double SCAN_SEARCH_RANGE_FACTOR = 3.0;
constexpr double SCAN_UPDATE_FACTOR = 3.0;

// Position arguments arrive in mm while the transport calculates in um: 12.5 becomes 12500.0. The
// float is widened first, so the product is formed in double.
double Micrometres(TotabSignal* command, uint32_t index)
{
    return static_cast<double>(command->getFloat(index, 0)) * 1000.0;
}

// The Cartesian position (mm) of the command's first two arguments, in um, z 0.
PhysPosXYZ CartesianArgument(TotabSignal* command)
{
    return PhysPosXYZ(Micrometres(command, 0), Micrometres(command, 1));
}

// The default case serves the needle. It would also take an unknown number, so the caller has to
// check the range first, as commandMoveCartesian does.
std::unique_ptr<RobotCoordinateTranslation_Base> ToolTranslation(int32_t tool, const PhysPosXYZ& position,
                                                                 const RCP& rcp)
{
    switch (tool)
    {
    case TOOL_FCVALVE:
        return std::make_unique<RobotCoordTrans_FCValve>(position, rcp);
    case TOOL_BEAM:
        return std::make_unique<RobotCoordTrans_ReflectionSensorBeam>(position, rcp);
    case TOOL_DETECTOR:
        return std::make_unique<RobotCoordTrans_ReflectionSensorDetector>(position, rcp);
    default:
        return std::make_unique<RobotCoordTrans_Needle>(position, rcp);
    }
}
}  // namespace

// Turns the three joint commands into one kind of job: a complete joint position for the virtual
// tool. The limits are not checked here but by the job itself in jobToolMove, so a position out of
// range still gets a started reply and fails later.
int32_t DeviceTransport::commandMoveYT(TotabSignal* command)
{
    if (!isReferenced())
        return PELKO_ROBOT_NOT_INITIALIZED;
    // Starting from the present joints lets a command for one axis leave the other where it is:
    // TOKEN_Y replaces y and keeps theta, TOKEN_T the reverse.
    PhysPosYTZ position = currentYTZ();
    bool allowOpenHousing = false;
    std::ostringstream text;
    switch (command->getToken())
    {
    case TOKEN_Y:
        position.y = Micrometres(command, 0);
        text << "Move robot y to " << position.y;
        break;
    case TOKEN_T:
        position.theta = command->getFloat(0, 0);
        text << "Move robot theta to " << position.theta;
        break;
    default:
        // A polar command gives both joints, so nothing of the present position is kept, and the
        // third coordinate is set to 0. Only y is converted from mm; theta is taken as it comes.
        position = PhysPosYTZ(Micrometres(command, 0), command->getFloat(1, 0), 0.0);
        // The third argument is optional and is read only if it is there; without it the housing
        // stays closed to the extended boundary.
        allowOpenHousing = command->hasArg(2) && command->getInt(2, 0) != 0;
        text << "Move robot polar to " << position.toString();
        break;
    }
    text << "\n" << RobotCoordTrans_YTVirtualTool(position, RCP::zero()).toString("");
    if (command->getToken() == TOKEN_PPOS)
        text << "\n allowExtendedBoundary=" << (allowOpenHousing ? 1 : 0);
    TRACE_STREAM(deviceTransportTrace, 1, text.str());
    std::string jobText;
    OpSeqActionSerial* job = moveYTVirtualJob(position, RCP::zero(), CTALP(command->getInstruction(), 0), nullptr,
                                              allowOpenHousing, jobText);
    return runCommandJob(command, job, jobText);
}

// Checks the tool and, for the marker tools, that nothing else is running, then builds the job
// that fits the tool. Needle and valve jobs get the position itself; beam and detector jobs work
// on refMarkScanData, which is replaced for them here.
int32_t DeviceTransport::commandMoveCartesian(TotabSignal* command)
{
    if (!isReferenced())
        return PELKO_ROBOT_NOT_INITIALIZED;
    // A command without a third argument moves the needle.
    const int32_t tool = command->hasArg(2) ? command->getInt(2, 0) : TOOL_NEEDLE;
    if (tool < TOOL_NEEDLE || tool > TOOL_DETECTOR)
        return REPLY_INVALID;
    // The marker jobs use the device's scan object, which a job on its way or running still needs.
    const bool markerTool = tool == TOOL_BEAM || tool == TOOL_DETECTOR;
    // This has to come before refMarkScanData is assigned below, because the assignment destroys
    // the previous scan object. Needle and valve moves do not touch it and leave the busy check to
    // runCommandJob.
    if (markerTool && !hasNoJobs())
        return REPLY_INVALID;
    const PhysPosXYZ position = CartesianArgument(command);
    // The robot's calibration is not kept yet: the positions are taken as they are.
    const RCP& rcp = RCP::zero();
    // This translation serves the trace only; the jobs below are built from position and rcp.
    const std::unique_ptr<RobotCoordinateTranslation_Base> translation = ToolTranslation(tool, position, rcp);
    TRACE_STREAM(deviceTransportTrace, 1,
                 "Move robot cartesian to " << position.toString() << " with " << translation->tool().Name << "\n"
                                            << translation->toString(""));
    const CTALP tag(command->getInstruction(), 0);
    std::string jobText;
    OpSeqActionSerial* job = nullptr;
    // The scan object must exist before the job is built, since the factories take it by
    // reference. Its centre is expressed for the detector in both cases, also when the beam is the
    // tool that moves.
    if (markerTool)
        refMarkScanData = std::make_unique<ReferenceMarkScanData>(
            ReferenceMarkScanData::KIND_PLAIN, RobotCoordTrans_ReflectionSensorDetector(position, rcp), 0.0);
    switch (tool)
    {
    case TOOL_FCVALVE:
        job = moveFcValveJob(position, rcp, tag, nullptr, jobText);
        break;
    case TOOL_BEAM:
        job = indicateBeamJob(*refMarkScanData, tag, nullptr, jobText);
        break;
    case TOOL_DETECTOR:
        job = hitTestJob(*refMarkScanData, tag, nullptr, jobText);
        break;
    // Only the needle arrives here, as other numbers were refused above.
    default:
        job = moveNeedleJob(position, rcp, tag, nullptr, jobText);
        break;
    }
    return runCommandJob(command, job, jobText);
}

// Tests or scans a marker with the detector. The position is checked against the housing before a
// job is built, so an unreachable marker is refused in the direct reply instead of by a job that
// fails later.
int32_t DeviceTransport::commandMarker(TotabSignal* command)
{
    if (!isReferenced())
        return PELKO_ROBOT_NOT_INITIALIZED;
    const PhysPosXYZ position = CartesianArgument(command);
    const RobotCoordTrans_ReflectionSensorDetector center(position, RCP::zero());
    const bool scan = command->getToken() == TOKEN_SCAN_SPOT;
    MoveDestinationRequest request;
    // A scan may use the open housing, a plain test may not, so the same position can be accepted
    // for one and refused for the other.
    request.PathControl_AllowOpenHousing = scan;
    const PathCalculator_Base& housing = HousingFor(TOOL_DETECTOR, request, housingSituation(), pathComputation);
    // The idle check guards the scan object, which both branches below replace and which a running
    // marker job would still refer to.
    if (!housing.CheckCoordinateForToolValid(center, staticClearance) || !hasNoJobs())
        return REPLY_INVALID;
    const CTALP tag(command->getInstruction(), 0);
    std::string jobText;
    OpSeqActionSerial* job = nullptr;
    if (scan)
    {
        const int32_t times = command->hasArg(2) ? std::clamp(command->getInt(2, 0), 1, 2) : 3;
        TRACE_STREAM(deviceTransportTrace, 1, "Scan marker at '" << position.toString() << "', " << times << " times");
        // times is at least 1 here, so taking one off cannot wrap around in the unsigned
        // conversion.
        refMarkScanData = std::make_unique<ReferenceMarkScanData_ThetaY2DScan>(
            center, SCAN_RADIUS_NOMINAL, static_cast<uint32_t>(times - 1), SCAN_POLYGON_CORNERS, SCAN_RANGE_FACTOR,
            SCAN_SEARCH_CORNERS, SCAN_TRACK_DISTANCE, SCAN_SEARCH_RANGE_FACTOR, SCAN_UPDATE_FACTOR);
        job = scanJob(*refMarkScanData, true, tag, nullptr, jobText);
    }
    else
    {
        TRACE_STREAM(deviceTransportTrace, 1, "Test marker at '" << position.toString() << "'");
        refMarkScanData = std::make_unique<ReferenceMarkScanData>(ReferenceMarkScanData::KIND_PLAIN, center, 0.0);
        job = hitTestJob(*refMarkScanData, tag, nullptr, jobText);
    }
    return runCommandJob(command, job, command->getInstruction());
}

// Takes over the job in every case: it is freed on both refusals and otherwise belongs to the
// locked action it is forwarded to. Callers must not use the job after this call. A reply of 0
// means started, not finished.
int32_t DeviceTransport::runCommandJob(TotabSignal* command, OpSeqActionSerial* job, const std::string& name)
{
    if (!commandJobs.mayStart(command->getCuId()))
    {
        TRACE_STREAM(deviceTransportTrace, 1, "Transport busy: '" << name << "' not started");
        job->free();
        return REPLY_INVALID;
    }
    OpSeqActionLocked* locked = MakeRobotLockedAction(TRANSPORT_AND_Z_AXIS, name.c_str());
    if (locked == nullptr)
    {
        TRACE_STREAM(deviceTransportTrace, 1, "No robot lock: '" << name << "' not started");
        job->free();
        return PELKO_ROBOT_CMD_FAILED;
    }
    locked->forwardToDevice(job);
    // The sync signal is taken from the command only after both refusals are past, so a refused
    // command still has it.
    locked->setReplySignal(command->takeSyncSignalIfAny());
    // The job is entered in commandJobs before it is executed, so there is no moment in which it
    // is under way but hasNoJobs and mayStart do not know of it.
    commandJobs.started(locked, command->getCuId());
    executeActionToSelf(locked);
    return 0;
}

// Both parts are needed: commandJobs knows a job from the moment it is started by command, while
// isIdle looks at what the device itself has on channel 0.
bool DeviceTransport::hasNoJobs() { return isIdle(0) && commandJobs.none(); }
