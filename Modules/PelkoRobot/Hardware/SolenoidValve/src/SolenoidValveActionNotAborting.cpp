#include "SolenoidValveActionNotAborting.h"

#include "SignalType.h"
#include "SolenoidValveDeviceNotAborting.h"

TYPED_OBJECT_DEFINE(SolenoidValveActionNotAborting, OpSeqActionGeneric, SignalType::KIND_SIGNAL,
                    SolenoidValveActionNotAborting::CLASS_ID, "SolenoidValveActionNotAborting",
                    &newTypedObject<SolenoidValveActionNotAborting>)

SolenoidValveActionNotAborting::SolenoidValveActionNotAborting(int32_t device, int32_t job, uint8_t valveNo)
    : job(job), valveNo(valveNo)
{
    setChannel(device);
}

SolenoidValveActionNotAborting::~SolenoidValveActionNotAborting() = default;

const char* SolenoidValveActionNotAborting::jobName(int32_t job)
{
    switch (job)
    {
    case JOB_DETECT_AND_LEAVE_OPEN:
        return "detect valve and leave open";
    case JOB_OPEN:
        return "open";
    case JOB_CLOSE:
        return "close";
    case JOB_OVERDRIVE:
        return "overdrive";
    case JOB_AUTO:
        return "auto";
    case JOB_CLEAR_ERROR:
        return "clear error";
    default:
        return "undefined";
    }
}

const char* SolenoidValveActionNotAborting::resultText(int32_t result)
{
    switch (result)
    {
    case RE_NOT_PRESENT:
        return "RE_NOT_PRESENT";
    case RE_OTHER_VALVE_ENABLED:
        return "RE_OTHER_VALVE_ENABLED";
    case RE_CURRENT_STUCK:
        return "RE_CURRENT_STUCK";
    case RE_OVERCURRENT:
        return "RE_OVERCURRENT";
    default:
        return commonResultText(result);
    }
}

void SolenoidValveActionNotAborting::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    OpSeqActionGeneric::SerializeData(mode, cursor, remaining);
    serializeI32(job, mode, cursor, remaining);
    serializeU8(valveNo, mode, cursor, remaining);
}

void SolenoidValveActionNotAborting::execute()
{
    OpSeqActionExecuted::execute();
    SolenoidValveDeviceNotAborting* device = SolenoidValveDeviceNotAborting::getInstance();
    if (device == nullptr)
    {
        // After the panic of a missing device: the action comes back at once instead of being lost.
        sendToDevice(-1, nullptr, SolenoidValveDeviceNotAborting::NAME);
        return;
    }
    sendToDevice(device->getProcessPid(), device, device->getName());
}

std::string SolenoidValveActionNotAborting::describe() { return OpSeqAction::describe() + ":" + printParams(""); }

std::string SolenoidValveActionNotAborting::printParams(const std::string&)
{
    return std::string(jobName(job)) + " Valve#" + std::to_string(valveNo);
}

SolenoidValveActionNotAborting* SolenoidValveActionNotAborting::cloneAction()
{
    return castClone<SolenoidValveActionNotAborting>(clone());
}
