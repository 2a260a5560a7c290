/*
 * Carries one job for a single motor to its device and holds the parameters, results and log
 * records that belong to it. The constructor gives each action its own UMID and prepares the start
 * and end records; execute looks up the device by motor id and sends the action there. The
 * remaining functions turn job numbers, result codes and the action's contents into text.
 */
#include "BLDCMotorAction.h"

#include "BLDCMotorOpSeqDev.h"
#include "SignalType.h"

#include <atomic>
#include <sstream>

TYPED_OBJECT_DEFINE(BLDCMotorAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "BLDCMotorAction",
                    &newTypedObject<BLDCMotorAction>)

namespace
{
// Indexed by job number, so a new job needs its name at the same position as in the enumeration.
constexpr const char* JOB_NAMES[] = {
    "MOVE_RELATIVE",
    "MOVE_ABSOLUTE",
    "INIT",
    "SET_ACTPOS_TO_REF",
    "GET_ACTPOS",
    "CONT_MON_STATE_GET",
    "SET_MODE",
    "SHUTDOWN",
    "FIND_INDEX",
    "FIND_INDEX_FORCED",
    "TRANS_MON_CFG_DEF_SET",
    "TRANS_MON_CFG_DEF_GET",
    "CONT_MON_CFG_SET",
    "CONT_MON_CFG_GET",
    "THERM_SIM_CFG_SET",
    "THERM_SIM_CFG_GET",
    "MEASURE_ENCODER_OFFSET",
    "MEASURE_COIL_POSITION",
    "CHECK_COILS",
    "SET_CONTROL_PARAMETERS",
    "SET_TYPE",
    "READ_TYPE",
    "READ_ENCODER_ERROR",
    "DRIVEOBJECTNAME_SET",
    "DRIVEOBJECTNAME_GET",
    "ALLOW_OPSEQ_CMD",
    "DENY_OPSEQ_CMD",
};
// Catches a missing or surplus name at compile time, but not two names in the wrong order.
static_assert(sizeof(JOB_NAMES) / sizeof(JOB_NAMES[0]) == BLDCMotorAction::LAST_JOB + 1);

constexpr const char* RESULT_TEXTS[] = {
    "RE_BLOCKED_OR_ENCODER_FAILED",
    "RE_TAG_FAILED",
    "RE_MOTOR_PHASE_CURRENT",
    "RE_MOTOR_PHASE_ANGLE",
    "RE_ENCODER_MOTOR_DIRECTION",
    "RE_ENCODER_CONNECTION",
    "RE_ENCODER_BOARD_CONNECTION",
    "RE_ENCODER_NO_MOVEMENT",
    "RE_ENCODER_FAILED",
    "RE_LOW_CURRENT",
    "RE_CONCURRENCY",
    "RE_NO_INDEX_OR_MOTOR_FOUND",
    "RE_INDEXSEARCH_FAILED",
    "RE_INDEXSEARCH_FAILED_FINAL",
};
// The table above covers this range without gaps; its first entry belongs to the first code.
constexpr int32_t FIRST_OWN_RESULT = BLDCMotorAction::RE_BLOCKED_OR_ENCODER_FAILED;
constexpr int32_t LAST_OWN_RESULT = BLDCMotorAction::RE_INDEXSEARCH_FAILED_FINAL;
static_assert(sizeof(RESULT_TEXTS) / sizeof(RESULT_TEXTS[0]) == LAST_OWN_RESULT - FIRST_OWN_RESULT + 1);

// Actions are built on several threads: no two of them may share a UMID.
std::atomic<int32_t> umidCounter{BLDCMotorAction::FIRST_UMID};
}  // namespace

BLDCMotorAction::BLDCMotorAction(int32_t motorId, int32_t job, int32_t position, int32_t speed, int32_t current,
                                 int32_t set3, const TransientMonitorConfig& config)
    : umid(nextUmid()), motorId(motorId), job(job), position(position), speed(speed), current(current),
      set3(set3), requestedConfig(config)
{
    // Both records carry the same UMID and job name, so the start and end of one action can be
    // matched in the log.
    startRecord.kind = BLDCLogRecord::KIND_START;
    startRecord.umid = umid;
    startRecord.text1 = jobName(job);
    endRecord.kind = BLDCLogRecord::KIND_END;
    endRecord.umid = umid;
    endRecord.text1 = jobName(job);
}

BLDCMotorAction::~BLDCMotorAction() = default;

// The atomic increment returns the value before it, so the first action gets FIRST_UMID itself and
// concurrent callers get different numbers.
int32_t BLDCMotorAction::nextUmid() { return umidCounter.fetch_add(1); }

// Fills the numeric settings with -1, which marks them as not given. The two bool fields have no
// such spare value and are simply false.
TransientMonitorConfig BLDCMotorAction::unsetTransientMonitorConfig()
{
    TransientMonitorConfig config;
    config.ExpectBlocking = false;
    config.DropZoneSize_cnts = -1;
    config.DropZoneSpeed_cntsPerMs = -1.0;
    config.DoSettleCtrlr = -1;
    config.SettlingZoneSize_Cnts = -1;
    config.StartupTimeout_ms = -1;
    config.BlockTimeout_ms = -1;
    config.BlockDetSpeed_cntsPerMs = -1.0;
    config.DoCheckCtrlDecay = false;
    config.CtrlDecayTimeoutBlock_ms = -1;
    config.CtrlDecayTimeoutDecay_ms = -1;
    config.CtrlDecay_CurrentLimit_mA = -1;
    config.CurrentLowTimeOut_ms = -1;
    config.CurrentLow_Limit_mA = -1;
    config.EncoderNoiseThreshold = -1;
    return config;
}

const char* BLDCMotorAction::jobName(int32_t job)
{
    // The range is tested before the table is indexed, so a negative or too large number yields
    // "undefined".
    return job >= 0 && job <= LAST_JOB ? JOB_NAMES[job] : "undefined";
}

const char* BLDCMotorAction::resultText(int32_t result)
{
    // Result codes come from several number ranges, each with its own source of text: the common
    // action results, the drive's results and the table in this class. Codes outside all of them
    // end as "RE_UNKNOWN".
    if (result >= RA_DONE && result <= RE_DEPENDENT_ACTION_FAILED)
        return commonResultText(result);
    if (result == RE_DEVICE_LOCKED)
        return "NO_TEXT_DEFINED";
    if (result >= BLDCMotorDrive::RE_UNEXPECTED_BLOCKED && result <= BLDCMotorDrive::RE_OVER_CURRENT)
        return BLDCMotorDrive::resultText(result);
    // The offset from the first own code is the table index: a code 9 above it gives
    // "RE_LOW_CURRENT".
    if (result >= FIRST_OWN_RESULT && result <= LAST_OWN_RESULT)
        return RESULT_TEXTS[result - FIRST_OWN_RESULT];
    return "RE_UNKNOWN";
}

// The device is looked up at execution, not at construction, so an action can be built before its
// device exists.
void BLDCMotorAction::execute()
{
    OpSeqActionExecuted::execute();
    BLDCMotorOpSeqDev* device = BLDCMotorOpSeqDev::findDevice(motorId);
    if (device == nullptr)
    {
        // The action cannot be delivered: it comes back at once instead of being lost.
        sendToDevice(-1, nullptr, ("of motor id " + std::to_string(motorId)).c_str());
        return;
    }
    sendToDevice(device->getHostPid(), device, device->getName());
}

std::string BLDCMotorAction::describe() { return OpSeqAction::describe() + ": " + printParams(""); }

// The string argument is not used. Blocks are added by job, so settings and states show up only
// where they have a meaning: a move prints its requested and actual monitor configuration, while a
// configuration job prints just the one it deals with.
std::string BLDCMotorAction::printParams(const std::string&)
{
    const bool move = isMove();
    std::ostringstream text;
    text << "MotorId=" << motorId << ", Job=" << jobName(job) << ", Pos_Cnts=" << position
         << "cnts, Speed_CntsPerMs=" << speed << "cnts/ms" << ", Current_mA=" << current << ", Set3 =" << set3 << "\n";
    if (move)
        text << "Trans. mon. conf.=" << requestedConfig.text() << "\n";
    text << "Result=" << BLDCMotorDrive::transientMonitorResultFlagName(transientMonitorResultFlag)
         << ", EncoderVal=" << encoderValue << "\n";
    if (move || job == TRANS_MON_CFG_DEF_GET)
        text << "Trans. mon. conf. act=" << actualConfig.text() << "\n";
    if (job == CONT_MON_CFG_SET || job == CONT_MON_CFG_GET)
        text << "Cont. mon conf.=" << contMonConfig.text() << "\n";
    if (job == THERM_SIM_CFG_SET || job == THERM_SIM_CFG_GET)
        text << "Therm. sim. conf.=" << thermSimConfig.text() << "\n";
    if (move)
    {
        text << "Trans. mon state=" << moveStateText << "\n";
        text << "    Trans. mon= " << BLDCMotorDrive::transientMonitorStateText(transientMonitorWord) << "\n";
    }
    if (move || job == CONT_MON_STATE_GET)
    {
        text << "Cont. mon state=" << thermalStateText << "\n";
        text << "    Cont.  mon= " << BLDCMotorDrive::driveStatusText(driveStatusWord) << "\n";
    }
    if (job == DRIVEOBJECTNAME_SET || job == DRIVEOBJECTNAME_GET)
        text << "DriveObjectName='" << driveObjectName << "'\n";
    return text.str();
}
