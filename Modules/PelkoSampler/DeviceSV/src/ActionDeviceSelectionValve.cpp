/*
 * Carries one selection-valve job with its six values from the caller to the single DeviceSV:
 * execute runs the base step, then sends the action to the process that hosts that device. The
 * device reads job and values when its channel takes the action up, and the text methods render
 * the same two fields.
 */
#include "ActionDeviceSelectionValve.h"

#include "DeviceSV.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ActionDeviceSelectionValve, OpSeqActionGeneric, SignalType::KIND_SIGNAL,
                    "ActionDeviceSelectionValve", &newTypedObject<ActionDeviceSelectionValve>)

ActionDeviceSelectionValve::ActionDeviceSelectionValve(int32_t job, std::array<int32_t, VALUE_COUNT> values)
    : job(job), values(values)
{
}

ActionDeviceSelectionValve::~ActionDeviceSelectionValve() = default;

const char* ActionDeviceSelectionValve::jobName(int32_t job)
{
    switch (job)
    {
    case -1:
        return "UNDEF";
    case JOB_SV_PUTONE_CNTRL:
        return "JOB_SV_PUTONE_CNTRL";
    case JOB_SV_SOLVENT_CNTRL:
        return "JOB_SV_SOLVENT_CNTRL";
    case JOB_SV_CLOSE_ALL:
        return "JOB_SV_CLOSE_ALL";
    default:
        return "undefined";
    }
}

void ActionDeviceSelectionValve::execute()
{
    OpSeqActionExecuted::execute();
    DeviceSV& device = registerDeviceSV();
    sendToDevice(device.getHostPid(), &device, device.getName());
}

std::string ActionDeviceSelectionValve::describe()
{
    return std::string(getType().getName()) + ":" + printParams("");
}

std::string ActionDeviceSelectionValve::printParams(const std::string&)
{
    // With job 2 and the default values this gives "JOB_SV_CLOSE_ALL - 0, 0, 0, 0, 0, 0".
    std::string text = std::string(jobName(job)) + " - ";
    for (size_t index = 0; index < VALUE_COUNT; ++index)
        text += (index == 0 ? "" : ", ") + std::to_string(values[index]);
    return text;
}
