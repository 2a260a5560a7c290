/*
 * Carries one Z-axis job to the device and its results back. The job number and its parameters go
 * in through the constructor, execute sends the action to the device, and the device's jobs write
 * the positions, the bottom flag and the reply into it. The text functions turn job and result
 * numbers into names for traces. A command stored in replyCommand is still owed an answer, so the
 * destructor hands it on if the device has not taken it out by then.
 */
#include "ActionDeviceZAxis.h"

#include "DeviceZAxis.h"
#include "SignalType.h"

#include <sstream>

TYPED_OBJECT_DEFINE(ActionDeviceZAxis, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionDeviceZAxis")

namespace
{
// Indexed by the job number itself, so the order must follow the job constants. The assertion
// below checks the length but would not notice two swapped names.
constexpr const char* JOB_NAMES[] = {"JOB_Z_INIT",      "JOB_RESET",     "JOB_OFF",          "JOB_HOME",
                                     "JOB_MOVE_TO_POS", "JOB_QUERY_POS", "JOB_BOTTOM_SENSE", "JOB_PARK"};
constexpr const char* RESULT_TEXTS[] = {"RE_NOT_INITIALIZED",       "RE_INIT_FAILED",        "RE_MOVE_FAILED",
                                        "RE_NOT_REACHED_HOMEBLOCK", "RE_BOTTOMSENSE_FAILED", "RE_MOTOR_ERROR",
                                        "RE_INVALID_Z_POS",         "RE_MOTOR_SHUTOFF"};
using A = ActionDeviceZAxis;
static_assert(sizeof(JOB_NAMES) / sizeof(JOB_NAMES[0]) == A::JOB_PARK + 1);
static_assert(sizeof(RESULT_TEXTS) / sizeof(RESULT_TEXTS[0]) == A::RE_MOTOR_SHUTOFF - A::RE_NOT_INITIALIZED + 1);
}  // namespace

ActionDeviceZAxis::ActionDeviceZAxis(DeviceZAxis* device, int32_t job, int32_t zPos_um, int32_t speed_mmps,
                                     int32_t current_mA, int32_t zPosBtmSenseLowest_um, int32_t zPosBtmSenseFinalRel_um,
                                     int32_t speedBtmSense_mmps, int32_t currentBtmSense_mA, int32_t blockTimeOut_ms,
                                     bool blockShutOff)
    : device(device), job(job), zPos_um(zPos_um), speed_mmps(speed_mmps), current_mA(current_mA),
      zPosBtmSenseLowest_um(zPosBtmSenseLowest_um), zPosBtmSenseFinalRel_um(zPosBtmSenseFinalRel_um),
      speedBtmSense_mmps(speedBtmSense_mmps), currentBtmSense_mA(currentBtmSense_mA), blockTimeOut_ms(blockTimeOut_ms),
      blockShutOff(blockShutOff)
{
}

// -1 leaves speed and current open, and createMoveAction passes it on as -1. This is the form for
// jobs that need no more than their number.
ActionDeviceZAxis::ActionDeviceZAxis(DeviceZAxis* device, int32_t job)
    : ActionDeviceZAxis(device, job, 0, -1, -1, 0, 1000, -1, -1, 5000, false)
{
}

ActionDeviceZAxis::~ActionDeviceZAxis()
{
    answerUnended(replyCommand);
}

const char* ActionDeviceZAxis::jobName(int32_t job)
{
    return job >= JOB_Z_INIT && job <= JOB_PARK ? JOB_NAMES[job] : "UNKNOWN";
}

// Codes outside the Z-axis range get the common texts. Inside it the offset picks the entry, so
// RE_NOT_INITIALIZED reads index 0 and RE_MOTOR_SHUTOFF index 7.
const char* ActionDeviceZAxis::resultText(int32_t result)
{
    if (result >= RE_NOT_INITIALIZED && result <= RE_MOTOR_SHUTOFF)
        return RESULT_TEXTS[result - RE_NOT_INITIALIZED];
    return commonResultText(result);
}

void ActionDeviceZAxis::execute()
{
    OpSeqActionExecuted::execute();
    sendToDevice(device != nullptr ? device->getHostPid() : -1, device, DeviceZAxis::DEVICE_NAME);
}

std::string ActionDeviceZAxis::describe() { return getType().getName() + std::string(": ") + printParams(""); }

// indent goes before each line but the first, which lets describe put the type name in front.
std::string ActionDeviceZAxis::printParams(const std::string& indent)
{
    std::ostringstream text;
    text << "Job=" << jobName(job) << ", devName=" << DeviceZAxis::DEVICE_NAME << ", zPos_um=" << zPos_um
         << ", speed_mmps=" << speed_mmps << ", current_mA=" << current_mA << "\n"
         << indent << "zPosBtmSenseLowest_um=" << zPosBtmSenseLowest_um << "zPosBtmSenseFinalRel_um="
         << zPosBtmSenseFinalRel_um << ", speedBtmSense_mmps=" << speedBtmSense_mmps
         << ", currentBtmSense_mA=" << currentBtmSense_mA << "\n"
         << indent << "blockTimeOut_ms=" << blockTimeOut_ms << ", blockShutOff=" << (blockShutOff ? 1 : 0) << "\n"
         << indent << "zPosAct_um=" << zPosAct_um << ", zBottom_um=" << zBottom_um
         << ", foundBottom=" << (foundBottom ? 1 : 0);
    return text.str();
}
