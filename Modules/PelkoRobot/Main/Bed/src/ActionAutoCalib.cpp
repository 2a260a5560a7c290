/*
 * Makes the numbered actions that carry a job code with three integer parameters to the auto
 * calibration device, and turns their codes into text. Both constructors draw from one counter, so
 * numbers stay distinct whichever thread makes the action.
 */
#include "ActionAutoCalib.h"

#include "DeviceAutoCalib.h"
#include "SignalType.h"

#include <atomic>

TYPED_OBJECT_DEFINE(ActionAutoCalib, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionAutoCalib", &newTypedObject<ActionAutoCalib>)

namespace
{
// Actions are made on the senders' threads.
std::atomic<int32_t> lastActionId{0};
}  // namespace

ActionAutoCalib::ActionAutoCalib() : BedDeviceAction(++lastActionId) {}

ActionAutoCalib::ActionAutoCalib(int32_t job, int32_t p0, int32_t p1, int32_t p2)
    : BedDeviceAction(++lastActionId), job(job), p0(p0), p1(p1), p2(p2)
{
}

ActionAutoCalib::~ActionAutoCalib() = default;

// The argument hides the member of the same name, so the text is for the code passed in, not for
// the action's own job.
const char* ActionAutoCalib::jobName(int32_t job)
{
    switch (job)
    {
    case JOB_UNDEF:
        return "JOB_UNDEF";
    case JOB_EXEC_SCHEDULED_CALIB_JOB:
        return "JOB_EXEC_SCHEDULED_CALIB_JOB";
    case JOB_EXEC_SERVICE_CALIB_DRAWER:
        return "JOB_EXEC_SERVICE_CALIB_DRAWER";
    case JOB_EXEC_SERVICE_CALIB_STORE:
        return "JOB_EXEC_SERVICE_CALIB_STORE";
    case JOB_EXEC_SERVICE_CALIB_ZERO:
        return "JOB_EXEC_SERVICE_CALIB_ZERO";
    default:
        return "undefined";
    }
}

// Works on bare codes 0 to 3; any other result, such as 4, reads "NO_TEXT_DEFINED".
const char* ActionAutoCalib::resultText(int32_t result)
{
    switch (result)
    {
    case 0:
        return "RA_DONE";
    case 1:
        return "RE_INTERRUPTED";
    case 2:
        return "RE_ABORTED";
    case 3:
        return "RE_DEPENDENT_ACTION_FAILED";
    default:
        return "NO_TEXT_DEFINED";
    }
}

std::string ActionAutoCalib::printParams(const std::string& indent)
{
    // Parameters 1, 2 and 3 add "para[ 1, 2, 3] " to the base text, trailing blank included.
    return BedDeviceAction::printParams(indent) + "para[ " + std::to_string(p0) + ", " + std::to_string(p1) + ", " +
           std::to_string(p2) + "] ";
}

BedDevice& ActionAutoCalib::device() const
{
    return *DeviceAutoCalib::getInstance();
}
