/*
 * Builds the job objects that callers hand to the transport device, and turns jobs, replies and
 * ids into text for traces and logs. An action takes a fresh JobID and clones of its destination
 * when constructed. Executing it sends it to the device's host process, and the device's
 * finishAction later fills in jobRecord and the reply. The destination is held twice: the one
 * requested, and an internal one that may be replaced while the job runs. The derived actions add
 * speed parameters or reference-mark scan data and append them to the base text.
 */
#include "ActionDeviceTransport.h"

#include "DeviceTransport.h"
#include "ReferenceMarkScanData.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "SignalType.h"

#include <atomic>
#include <sstream>

// The four derived actions are registered with ActionDeviceTransport as parent.
// DeviceTransport::finishAction casts the current action to that base, so a new variant needs the
// same parent to get its record and log lines.
TYPED_OBJECT_DEFINE(ActionDeviceTransport, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionDeviceTransport",
                    &newTypedObject<ActionDeviceTransport>)
TYPED_OBJECT_DEFINE(ActionDeviceTransport_Private, ActionDeviceTransport, SignalType::KIND_SIGNAL,
                    "ActionDeviceTransport_Private", &newTypedObject<ActionDeviceTransport_Private>)
TYPED_OBJECT_DEFINE(ActionDeviceTransport_Public, ActionDeviceTransport, SignalType::KIND_SIGNAL,
                    "ActionDeviceTransport_Public", &newTypedObject<ActionDeviceTransport_Public>)
TYPED_OBJECT_DEFINE(ActionDeviceTransport_ScanRefMark, ActionDeviceTransport, SignalType::KIND_SIGNAL,
                    "ActionDeviceTransport_ScanRefMark", &newTypedObject<ActionDeviceTransport_ScanRefMark>)
TYPED_OBJECT_DEFINE(ActionDeviceTransport_ScanRefMark_Measure, ActionDeviceTransport, SignalType::KIND_SIGNAL,
                    "ActionDeviceTransport_ScanRefMark_Measure", &newTypedObject<ActionDeviceTransport_ScanRefMark_Measure>)

namespace
{
// Indexed directly by job number, so the order has to follow the job constants: entry 0 is
// JOB_INITIALIZE and entry 22 is JOB_SCAN_TRACK_END.
constexpr const char* JOB_NAMES[] = {
    "JOB_INITIALIZE",         "JOB_INITIALIZE_FULL",    "JOB_INIT_REFERENCE",       "JOB_CHECK_RANGE_AXIS",
    "JOB_CHECK_RANGE_BED",    "JOB_RESET",              "JOB_OFF",                  "JOB_BASICHOME",
    "JOB_MOVE_YTVIRTUALTOOL", "JOB_MOVE_SAMPLE_XY",     "JOB_MOVE_FCVALVE_XY",      "JOB_MOVE_YT_WITH_PATH",
    "JOB_ZAXIS_INIT_VIRTUAL", "JOB_ZAXIS_HOME_VIRTUAL", "JOB_REFMARK_HITTEST",      "JOB_REFMARK_SCAN",
    "JOB_REFMARK_INDICATEBEAM", "JOB_REFLEXSENSOR_ON",  "JOB_REFLEXSENSOR_OFF",     "JOB_HITTEST",
    "JOB_SCAN_TRACK_BEGIN",   "JOB_SCAN_TRACK_DIR",     "JOB_SCAN_TRACK_END",
};
// Catches a job added without a name, since 23 names need a last job number of 22. It compares the
// count only, so two swapped names would still compile.
static_assert(sizeof(JOB_NAMES) / sizeof(JOB_NAMES[0]) == JOB_SCAN_TRACK_END + 1);

constexpr const char* INDENT = "    ";

// The first id is 0 + 1 = 1, which leaves 0 free: finishAction reads a JobID_Parent of 0 as "no
// parent". Relaxed ordering is enough because the ids need only differ, and no other data is
// published through the counter.
uint32_t NextJobId()
{
    static std::atomic<uint32_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// clone() hands back a raw pointer that the caller owns; wrapping it at once keeps it from
// leaking.
std::unique_ptr<RobotCoordinateTranslation_Base> CloneOf(const RobotCoordinateTranslation_Base& translation)
{
    return std::unique_ptr<RobotCoordinateTranslation_Base>(translation.clone());
}
}  // namespace

const char* transportJobName(int32_t job)
{
    // Tested before the range check, so that this value gets its own name instead of the general
    // "undefined" text.
    if (job == JOB_UNDEFINED)
        return "JOB_UNDEFINED";
    // Keeps the table access below within 0 to JOB_SCAN_TRACK_END.
    if (job < 0 || job > JOB_SCAN_TRACK_END)
        return "undefined";
    return JOB_NAMES[job];
}

std::string transportResultText(int32_t reply)
{
    switch (reply)
    {
    // Replies common to all actions take their text from the base class; only the transport's own
    // codes are named here. A code in neither group is printed as its number after "RE ".
    case OpSeqAction::RA_DONE:
    case OpSeqAction::RE_INTERRUPTED:
    case OpSeqAction::RE_ABORTED:
    case OpSeqAction::RE_DEPENDENT_ACTION_FAILED:
        return OpSeqAction::commonResultText(reply);
    case PELKO_ROBOT_INITIALIZING:
        return "PELKO_ROBOT_INITIALIZING";
    case PELKO_ROBOT_NOT_INITIALIZED:
        return "PELKO_ROBOT_NOT_INITIALIZED";
    case PELKO_ROBOT_INVALID_TOOL_POS:
        return "PELKO_ROBOT_INVALID_TOOL_POS";
    default:
        return "RE " + std::to_string(reply);
    }
}

std::string transportJobIdText(uint32_t jobId) { return "UJTID=" + std::to_string(jobId); }

ActionDeviceTransport::ActionDeviceTransport() : ActionDeviceTransport(JOB_UNDEFINED) {}

// Without a destination, a needle translation stands in, so both pointers can be dereferenced
// without a null check, as finishAction does. The second is cloned from the first, which therefore
// has to be declared earlier in the class.
ActionDeviceTransport::ActionDeviceTransport(int32_t job)
    : job(job), JobID(NextJobId()), RCT_Destination(std::make_unique<RobotCoordTrans_Needle>()),
      RCT_DestinationInternal(CloneOf(*RCT_Destination))
{
}

// The destination is cloned twice, so the caller's object may go away and replacing the internal
// one leaves the requested one as it was.
ActionDeviceTransport::ActionDeviceTransport(int32_t job, const RobotCoordinateTranslation_Base& destination)
    : job(job), JobID(NextJobId()), hasDestination(true), RCT_Destination(CloneOf(destination)),
      RCT_DestinationInternal(CloneOf(destination))
{
}

ActionDeviceTransport::~ActionDeviceTransport() = default;

// The returned pointer refers to resultTextBuffer. It is valid until the next call on this action
// or until the action is destroyed.
const char* ActionDeviceTransport::getResultText()
{
    resultTextBuffer = transportResultText(getReply());
    return resultTextBuffer.c_str();
}

// The action sends itself to the device's host process, so the job runs there and not in the
// caller's process.
void ActionDeviceTransport::execute()
{
    OpSeqActionExecuted::execute();
    DeviceTransport& device = DeviceTransport::instance();
    sendToDevice(device.getHostPid(), &device, device.getName());
}

std::string ActionDeviceTransport::describe() { return OpSeqAction::describe() + ": " + printParams(""); }

// The indent argument is ignored; the fixed INDENT is used instead. Derived classes call this
// first and append their own fields.
std::string ActionDeviceTransport::printParams(const std::string&)
{
    std::ostringstream text;
    text << "Job=" << transportJobName(job) << ", JobID=" << transportJobIdText(JobID)
         << ", JobID_Parent=" << transportJobIdText(JobID_Parent) << "\n"
         << INDENT << "MoveCookie=" << MoveCookie.toString() << "\n";
    if (hasDestination)
        text << INDENT << "RCT_Destination=" << RCT_Destination->toString(INDENT) << "\n"
             << INDENT << "RCT_DestinationInternal=" << RCT_DestinationInternal->toString(INDENT) << "\n";
    text << INDENT << "RestrictiveHousingPolicy=" << (RestrictiveHousingPolicy ? 1 : 0)
         << ", PathControl_AllowOpenHousing=" << (PathControl_AllowOpenHousing ? 1 : 0)
         << ", PPYTZ_Job_Start=" << PPYTZ_Job_Start.toString() << "\n"
         << INDENT << "PositionGraceMode=" << PositionGraceMode << ", PositionGrace=" << PositionGrace << "um\n"
         << INDENT << "ReplyCodeBeforeCleanUp=" << ReplyCodeBeforeCleanUp << ", " << jobRecord.toString();
    return text.str();
}

// Replaces the internal destination only, so the log can still tell what was requested. The clone
// is complete before the old object is released, so passing the current internal destination is
// fine too.
void ActionDeviceTransport::setDestinationInternal(const RobotCoordinateTranslation_Base& translation)
{
    RCT_DestinationInternal = CloneOf(translation);
    destinationAdjusted = true;
}

// The reference points into the action. If the destination has been adjusted, the next
// setDestinationInternal call makes the reference invalid.
const RobotCoordinateTranslation_Base& ActionDeviceTransport::loggedDestination() const
{
    return destinationAdjusted ? *RCT_DestinationInternal : *RCT_Destination;
}

ActionDeviceTransport_Private::ActionDeviceTransport_Private() = default;

ActionDeviceTransport_Private::ActionDeviceTransport_Private(int32_t job) : ActionDeviceTransport(job) {}

ActionDeviceTransport_Private::~ActionDeviceTransport_Private() = default;

ActionDeviceTransport_Public::ActionDeviceTransport_Public() = default;

ActionDeviceTransport_Public::ActionDeviceTransport_Public(int32_t job) : ActionDeviceTransport(job) {}

ActionDeviceTransport_Public::ActionDeviceTransport_Public(int32_t job, const RobotCoordinateTranslation_Base& destination)
    : ActionDeviceTransport(job, destination)
{
}

ActionDeviceTransport_Public::~ActionDeviceTransport_Public() = default;

std::string ActionDeviceTransport_Public::printParams(const std::string& indent)
{
    std::ostringstream text;
    text << ActionDeviceTransport::printParams(indent) << "\n"
         << INDENT << "YSpeed_UMPerSec=" << YSpeed_UMPerSec << "um/s, YAcc_UMPerSecSec=" << YAcc_UMPerSecSec
         << "um/s^2, YCurrent_mA=" << YCurrent_mA << "mA\n"
         << INDENT << "ThetaSpeed_degPerSec=" << ThetaSpeed_degPerSec << "deg/s, ThetaAcc_degPerSecSec="
         << ThetaAcc_degPerSecSec << "deg/s^2, ThetaCurrent_mA=" << ThetaCurrent_mA;
    return text.str();
}

ActionDeviceTransport_ScanRefMark::ActionDeviceTransport_ScanRefMark() = default;

// The scan data is borrowed, not copied, and has to outlive the action. Its centre becomes the
// job's destination, and the two scan flags are taken over at construction, so later changes to
// the scan data do not reach them.
ActionDeviceTransport_ScanRefMark::ActionDeviceTransport_ScanRefMark(int32_t job, ReferenceMarkScanData& scanData)
    : ActionDeviceTransport(job, scanData.center()), RefMarkScanData(&scanData),
      asThetaScanYTrack(scanData.asThetaScanYTrack()), asThetaY2DScan(scanData.asThetaY2DScan())
{
}

// For callers that have a destination but no scan data: a plain one is made at the same position
// and owned by the action. RefMarkScanData then points to it, so users of that pointer need not
// care who owns it.
ActionDeviceTransport_ScanRefMark::ActionDeviceTransport_ScanRefMark(int32_t job,
                                                                     const RobotCoordinateTranslation_Base& destination)
    : ActionDeviceTransport(job, destination),
      ownScanData(std::make_unique<ReferenceMarkScanData>(
          ReferenceMarkScanData::KIND_PLAIN, RobotCoordTrans_ReflectionSensorDetector(destination.xyz(), destination.rcp()),
          0.0))
{
    RefMarkScanData = ownScanData.get();
}

ActionDeviceTransport_ScanRefMark::~ActionDeviceTransport_ScanRefMark() = default;

std::string ActionDeviceTransport_ScanRefMark::printParams(const std::string& indent)
{
    // RefMarkScanData may be null on a default-built action, in which case the text after the
    // equals sign stays empty.
    return ActionDeviceTransport::printParams(indent) + ", RefMarkScanData=" +
           (RefMarkScanData != nullptr ? RefMarkScanData->measText() : std::string());
}

ActionDeviceTransport_ScanRefMark_Measure::ActionDeviceTransport_ScanRefMark_Measure() = default;

// Borrows the scan data, which has to outlive the action, but keeps its own copies of the start
// and end positions.
ActionDeviceTransport_ScanRefMark_Measure::ActionDeviceTransport_ScanRefMark_Measure(int32_t job,
                                                                                     ReferenceMarkScanData& scanData,
                                                                                     const PhysPosYTZ& start,
                                                                                     const PhysPosYTZ& end,
                                                                                     int32_t direction)
    : ActionDeviceTransport(job, scanData.center()), RefMarkScanData(&scanData), PPYTS_Start(start), PPYTS_End(end),
      ScanDir(direction)
{
}

ActionDeviceTransport_ScanRefMark_Measure::~ActionDeviceTransport_ScanRefMark_Measure() = default;

std::string ActionDeviceTransport_ScanRefMark_Measure::printParams(const std::string& indent)
{
    std::ostringstream text;
    text << ActionDeviceTransport::printParams(indent) << ", RefMarkScanData="
         << (RefMarkScanData != nullptr ? RefMarkScanData->measText() : std::string())
         << ", PPYTS_Start=" << PPYTS_Start.toString() << ", PPYTS_End=" << PPYTS_End.toString()
         << ", ScanDir=" << ScanDir;
    return text.str();
}
