/*
 * Carries one synchronous move of one or more motors from its requester to the combined-ramp
 * device and words its parameters and results for the log. A CombinedRampLockedPair builds the
 * action together with its lock holder, and each motor job is then entered in both. When executed,
 * the action goes to the device's host process, or comes straight back if there is no such device.
 * Each motor job carries its request, its computed ramp and its outcome in one record, and the
 * text methods print one stage each.
 */
#include "BLDCCombinedRampMoveAction.h"

#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "BLDCMotorOpSeqDev.h"
#include "OpSeqActionLocked.h"
#include "SignalType.h"

#include <sstream>

TYPED_OBJECT_DEFINE(BLDCCombinedRampMoveAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL,
                    "BLDCCombinedRampMoveAction", &newTypedObject<BLDCCombinedRampMoveAction>)

namespace
{
// Indexed by result code minus FIRST_OWN_RESULT, so the entries must stay in the numeric order of
// the codes.
constexpr const char* RESULT_TEXTS[] = {
    "RE_SOME_MOTOR_NOT_SEEN", "RE_SOME_MOTOR_CONTROLLER_OFF", "RE_SOME_MOTOR_BLOCKED",
    "RE_SOME_MOTOR_CM_ERROR", "RE_INVALID_JOBS",              "RE_CONCURRENCY",
};
using A = BLDCCombinedRampMoveAction;
constexpr int32_t FIRST_OWN_RESULT = A::RE_SOME_MOTOR_NOT_SEEN;
constexpr int32_t LAST_OWN_RESULT = A::RE_CONCURRENCY;
// Stops the build when a code is added at either end of the range without its text. It compares
// counts only, so two swapped texts would still compile.
static_assert(sizeof(RESULT_TEXTS) / sizeof(RESULT_TEXTS[0]) == LAST_OWN_RESULT - FIRST_OWN_RESULT + 1);
}  // namespace

// A job without a device gives an empty name, so the text methods below can print it too.
std::string CombinedRampMotorJob::deviceName() const { return device != nullptr ? device->getName() : ""; }

std::string CombinedRampMotorJob::initialStateText() const
{
    std::ostringstream text;
    text << "Motor '" << deviceName() << "' Initial state: " << BLDCMotorDrive::modeName(mode)
         << ", Pos_Initial_Cnts=" << Pos_Initial_Cnts << "cnts, IsMotorAndIndexFound=" << IsMotorAndIndexFound;
    return text.str();
}

std::string CombinedRampMotorJob::paramsText() const
{
    std::ostringstream text;
    text << "Motor '" << deviceName() << "' Params: Pos_Start_Cnts=" << Pos_Start_Cnts
         << "cnts, Pos_End_Cnts=" << Pos_End_Cnts << "cnts\n"
         << " Speed_Max_CntsPerMs=" << Speed_Max_CntsPerMs << ", CtrlrSpeedReserveFactor=" << CtrlrSpeedReserveFactor
         << "cnts/ms, Acc_CntsPerMsMs=" << Acc_CntsPerMsMs << "cnts/ms^2, Current_mA=" << Current_mA << "\n"
         << " ActSpeed_Max_CntsPerMs=" << ActSpeed_Max_CntsPerMs << "cnts/ms, ActAcc_CntsPerMsMs=" << ActAcc_CntsPerMsMs
         << "cnts/ms^2, ActCurrent_mA=" << ActCurrent_mA << "\n"
         << " Trans. mon. conf.=" << config.text();
    return text.str();
}

std::string CombinedRampMotorJob::rampText() const
{
    std::ostringstream text;
    text << "Motor '" << deviceName() << "' Ramp comp.: Dist_Cnts=" << Dist_Cnts
         << "cnts, VirtDistToRealDistScaleFactor=" << VirtDistToRealDistScaleFactor << "\n"
         << " VirtSpeed_Max_CntsPerMs=" << VirtSpeed_Max_CntsPerMs << "cnt/ms, VirtAccel_CntsPerMsMs="
         << VirtAccel_CntsPerMsMs << "cnts/ms^2\n"
         << " AdaptedSpeed_MaxCntsPerMs=" << AdaptedSpeed_MaxCntsPerMs
         << "cnt/ms, AdaptedAcc_CntsPerMsMs=" << AdaptedAcc_CntsPerMsMs << "cnts/ms^2";
    return text.str();
}

// The flags, encoder value and monitor state come from the job record, while the move and thermal
// state are asked of the drive at the time of the call. Without a drive those two parts stay empty
// and the rest is still printed.
std::string CombinedRampMotorJob::moveResultText() const
{
    std::ostringstream text;
    text << "Motor '" << deviceName()
         << "' Move result: ResultFlags=" << BLDCMotorDrive::transientMonitorResultFlagName(resultFlag)
         << ", EncoderVal=" << EncoderVal << "\n"
         << " Trans. mon. conf act.=" << activeConfig.text() << "\n"
         << " Trans. mon state=" << (drive != nullptr ? drive->moveStateText() : "") << "\n"
         << " " << BLDCMotorDrive::transientMonitorStateText(transientMonitorState) << "\n"
         << " Cont. mon state=" << (drive != nullptr ? drive->thermalStateText() : "") << "\n"
         << "Cont.  mon= " << BLDCMotorDrive::driveStatusText(driveStatus);
    return text.str();
}

BLDCCombinedRampMoveAction::BLDCCombinedRampMoveAction(int32_t job) : job(job), umid(BLDCMotorAction::nextUmid())
{
    // Both records get the same umid and job name, so the start and end entries of one move can be
    // matched in the log.
    for (BLDCLogRecord* record : {&startRecord, &endRecord})
    {
        record->umid = umid;
        record->text1 = jobName(job);
    }
    startRecord.kind = BLDCLogRecord::KIND_START;
    endRecord.kind = BLDCLogRecord::KIND_END;
}

BLDCCombinedRampMoveAction::~BLDCCombinedRampMoveAction() = default;

const char* BLDCCombinedRampMoveAction::jobName(int32_t job)
{
    switch (job)
    {
    case CRM_MOVE_RELATIVE:
        return "CRM_MOVE_RELATIVE";
    case CRM_MOVE_ABSOLUTE:
        return "CRM_MOVE_ABSOLUTE";
    default:
        return "undefined";
    }
}

// Three groups of codes share one number space: the drive's are tested first, then this action's
// own, and whatever is left goes to the common texts. For example, FIRST_OWN_RESULT + 2 picks
// index 2, "RE_SOME_MOTOR_BLOCKED".
const char* BLDCCombinedRampMoveAction::resultText(int32_t result)
{
    if (result >= BLDCMotorDrive::RE_UNEXPECTED_BLOCKED && result <= BLDCMotorDrive::RE_OVER_CURRENT)
        return BLDCMotorDrive::resultText(result);
    if (result >= FIRST_OWN_RESULT && result <= LAST_OWN_RESULT)
        return RESULT_TEXTS[result - FIRST_OWN_RESULT];
    return commonResultText(result);
}

// The device is looked up at each execution and not kept from construction, so an action built
// before the device existed can still reach it.
void BLDCCombinedRampMoveAction::execute()
{
    OpSeqActionExecuted::execute();
    BLDCCombinedRampMoveOpSeqDev* device = BLDCCombinedRampMoveOpSeqDev::instance();
    if (device == nullptr)
    {
        // Nobody could run the move: it comes back at once instead of being lost.
        sendToDevice(-1, nullptr, BLDCCombinedRampMoveOpSeqDev::DEVICE_NAME);
        return;
    }
    sendToDevice(device->getHostPid(), device, device->getName());
}

std::string BLDCCombinedRampMoveAction::describe() { return OpSeqAction::describe() + ": " + printParams(""); }

// The argument is ignored. With no motor jobs the text is just the heading line; otherwise each
// job adds its parameters and a line break.
std::string BLDCCombinedRampMoveAction::printParams(const std::string&)
{
    std::string text = std::string("Job=") + getJobName() + ", list of synchronous motor moves:\n";
    for (const CombinedRampMotorJob& motorJob : motorJobs)
        text += motorJob.paramsText() + "\n";
    return text;
}

CombinedRampLockedPair::CombinedRampLockedPair(const char* name, int32_t job)
    : locked(new OpSeqActionLocked(false, name)), action(new BLDCCombinedRampMoveAction(job))
{
    // The combined-ramp device is locked as well as the motors, and before them. Without the
    // device the pair is still built, just without this lock.
    if (BLDCCombinedRampMoveOpSeqDev* device = BLDCCombinedRampMoveOpSeqDev::instance())
        locked->addLock(device, 0);
}

CombinedRampLockedPair CombinedRampLockedPair::make(int32_t job, const CombinedRampMotorJob& first)
{
    CombinedRampLockedPair pair("CRMJob_M1", job);
    pair.addMotorJob(first);
    return pair;
}

CombinedRampLockedPair CombinedRampLockedPair::make(int32_t job, const CombinedRampMotorJob& first,
                                                    const CombinedRampMotorJob& second)
{
    CombinedRampLockedPair pair("CRMJob_M2", job);
    pair.addMotorJob(first);
    pair.addMotorJob(second);
    return pair;
}

// Adding the job and locking its motor belong together: a job put into the action alone would
// leave its motor out of the lock list.
void CombinedRampLockedPair::addMotorJob(const CombinedRampMotorJob& motorJob)
{
    action->addMotorJob(motorJob);
    locked->addLock(motorJob.device, 0);
}
