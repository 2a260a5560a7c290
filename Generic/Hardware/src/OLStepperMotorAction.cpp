#include "OLStepperMotorAction.h"

#include "OLStepperEncDrive.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OLStepperMoveControl.h"
#include "SignalType.h"

#include <sstream>

TYPED_OBJECT_DEFINE(OLStepperMotorAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "OLStepperMotorAction",
                    &newTypedObject<OLStepperMotorAction>)

namespace
{
constexpr const char* JOB_NAMES[] = {
    "MOVE_RELATIVE",
    "MOVE_ABSOLUTE",
    "MOVE_RELATIVE_ABORTABLE",
    "MOVE_ABSOLUTE_ABORTABLE",
    "SET_ENCODER",
    "READ_ENCODER",
    "POWER_OFF",
    "ENC_DIAG_ON",
    "ENC_DIAG_OFF",
    "TEST_FWD",
    "TEST_REV",
    "TEST_STOP",
    "RESET_ENC_INDEX_SEEN",
    "MOVE_FWD_CONTINUOUSLY",
    "MOVE_REV_CONTINUOUSLY",
    "MOVE_STOP",
};
constexpr int32_t JOB_COUNT = static_cast<int32_t>(sizeof(JOB_NAMES) / sizeof(JOB_NAMES[0]));
}  // namespace

OLStepperMotorAction::OLStepperMotorAction(int32_t motorId, int32_t job, int32_t value, int32_t speed, int32_t current,
                                           int32_t holdCurrent, int32_t accel, bool expectBlock, bool extStop,
                                           OLStepperMoveControl* moveControl, int32_t minSpeed, int32_t accelSpeedDiv,
                                           int32_t direction)
    : motorId(motorId), job(job), value(value), speed(speed), current(current), holdCurrent(holdCurrent), accel(accel),
      extStop(extStop), expectBlock(expectBlock), minSpeed(minSpeed), accelSpeedDiv(accelSpeedDiv),
      direction(direction), moveControl(moveControl)
{
}

OLStepperMotorAction::~OLStepperMotorAction() = default;

std::string OLStepperMotorAction::resultFlagsText(uint32_t flags)
{
    static constexpr struct
    {
        uint32_t bit;
        const char* text;
    } FLAGS[] = {{RES_FL_BLOCKED, " RES_FL_BLOCKED"},
                 {RES_FL_ARRIVED, " RES_FL_ARRIVED"},
                 {RES_FL_ABORTED_EXT, " RES_FL_ABORTED_EXT"},
                 {RES_FL_ERROR, " RES_FL_ERROR"}};
    std::string text;
    for (const auto& flag : FLAGS)
    {
        if ((flags & flag.bit) != 0)
            text += flag.text;
    }
    return text.empty() ? " RES_FL_NONE" : text;
}

const char* OLStepperMotorAction::jobName(int32_t job)
{
    if (job == UNDEF)
        return "UNDEF";
    return job >= 0 && job < JOB_COUNT ? JOB_NAMES[job] : "undefined";
}

const char* OLStepperMotorAction::resultText(int32_t result)
{
    switch (result)
    {
    case RA_DONE:
        return "RA_DONE";
    case RE_INTERRUPTED:
        return "RE_INTERRUPTED";
    case RE_ABORTED:
        return "RE_ABORTED";
    case RE_DEPENDENT_ACTION_FAILED:
        return "RE_DEPENDENT_ACTION_FAILED";
    case RE_TIMEOUT:
        return "RE_TIMEOUT";
    case RE_MOTOR_DRV_ERROR:
        return "RE_MOTOR_DRV_ERROR";
    case RE_UNEXPECTED_BLOCKED:
        return "RE_UNEXPECTED_BLOCKED";
    case RE_EXPECTED_BLOCKED_FAILED:
        return "RE_EXPECTED_BLOCKED_FAILED";
    case RE_MOVE_ABORTED:
        return "RE_MOVE_ABORTED";
    default:
        return "NO_TEXT_DEFINED";
    }
}

void OLStepperMotorAction::execute()
{
    OpSeqActionExecuted::execute();
    OLStepperMotorOpSeqDev* device = OLStepperMotorOpSeqDev::findMotor(motorId);
    if (device == nullptr)
    {
        // The panic returned: the action comes back aborted instead of being lost.
        sendToDevice(-1, nullptr, "UNKNOWN MOTOR");
        return;
    }
    sendToDevice(OLStepperMotorOpSeqDev::hostProcess(), device, device->getName());
}

std::string OLStepperMotorAction::describe()
{
    std::ostringstream text;
    text << OpSeqActionGeneric::describe() << ":";
    const std::string motor = OLStepperMotorOpSeqDev::motorName(motorId);
    if (getProgress() == PROGRESS_EXECUTING)
    {
        text << " RUN " << motor << " " << getJobName() << " cnt:" << value << " speedCnts:" << speed
             << " blk:" << (expectBlock ? 1 : 0) << " minSpeedCnts:" << minSpeed;
        if (accelSpeedDiv != OLStepperMotorDrive::DEFAULT_ACCEL_SPEED_DIV)
            text << " accelSpeedDiv:" << accelSpeedDiv;
    }
    else
    {
        text << " END " << motor << " " << getJobName() << " cnt:" << value << " actEnc:" << encoder
             << " actStep: " << steps << " blk:" << (expectBlock ? 1 : 0) << " res:" << resultFlagsText(resultFlags)
             << " motStat:" << OLStepperEncDrive::statusText(status) << " idxStat:" << std::hex << statusRegister;
    }
    return text.str();
}

std::string OLStepperMotorAction::printParams(const std::string& indent)
{
    return "ActionsOLMotor" + printState(indent);
}

std::string OLStepperMotorAction::printState(const std::string& indent)
{
    return ": " + std::string(getJobName()) + " steps " + std::to_string(value) + " speedCnts " +
           std::to_string(speed) + " minSpeedCnts " + std::to_string(minSpeed) + OpSeqActionGeneric::printState(indent);
}
