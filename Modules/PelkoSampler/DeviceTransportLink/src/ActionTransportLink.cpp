/*
 * Carries one needle move as data: the job number decides whether the target, the two values or
 * the needle command counts. The action moves nothing itself; execute() sends it to the transport
 * link, which reads the job and fills in the trace list, the needle result and the reply. The text
 * functions turn job, parameters and reply into readable traces.
 */
#include "ActionTransportLink.h"

#include "DeviceTransportLink.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ActionTransportLink, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionTransportLink",
                    &newTypedObject<ActionTransportLink>)

namespace
{
constexpr int32_t DEFAULT_FINAL_ABOVE_BOTTOM_UM = 500;
}  // namespace

ZAxisNcbCmd ActionTransportLink::defaultNeedleCommand()
{
    return ZAxisNcbCmd(ZAxisNcbCmd::HOMEPOS, 0, 0, DEFAULT_FINAL_ABOVE_BOTTOM_UM, -1, -1, -1, -1);
}

ActionTransportLink::ActionTransportLink() = default;

ActionTransportLink::ActionTransportLink(int32_t job, const ODF_LocationAddress& target, int32_t firstValue,
                                         int32_t secondValue)
    : job(job), target(target), firstValue(firstValue), secondValue(secondValue)
{
}

ActionTransportLink::ActionTransportLink(int32_t job, int32_t firstValue, int32_t secondValue)
    : job(job), firstValue(firstValue), secondValue(secondValue)
{
}

// The result starts as a copy of the command, so a print before the move shows the same values in
// both places.
ActionTransportLink::ActionTransportLink(int32_t job, const ZAxisNcbCmd& command)
    : job(job), command(command), result(command)
{
}

ActionTransportLink::~ActionTransportLink() = default;

const char* ActionTransportLink::jobName(int32_t job)
{
    switch (job)
    {
    case JOB_MOVE_TO_POS:
        return "JOB_MOVE_TO_POS";
    case JOB_MOVE_NEEDLE_TO_Z_POS:
        return "JOB_MOVE_NEEDLE_TO_Z_POS";
    case JOB_MOVE_TO_INTERNAL_POS:
        return "JOB_MOVE_TO_INTERNAL_POS";
    default:
        return "undefined";
    }
}

// Only the link's own three codes are named here; every other code is left to the common texts.
const char* ActionTransportLink::resultText(int32_t result)
{
    switch (result)
    {
    case RE_VIAL_POS_NOT_VALID:
        return "RE_VIAL_POS_NOT_VALID";
    case RE_NEEDLE_ERROR:
        return "RE_NEEDLE_ERROR";
    case RE_VIAL_MISSING:
        return "RE_VIAL_MISSING";
    default:
        return commonResultText(result);
    }
}

void ActionTransportLink::execute()
{
    // The base class's part of the start runs before the action is sent off.
    OpSeqActionExecuted::execute();
    DeviceTransportLink* link = DeviceTransportLink::instance();
    sendToDevice(link->getHostPid(), link, link->getName());
}

std::string ActionTransportLink::describe()
{
    return OpSeqActionGeneric::describe() + ": " + printParams("");
}

// The job selects the parameters shown: an internal move to position 2 prints
// "Job=JOB_MOVE_TO_INTERNAL_POS: para[ 2, 0] ". Any other number, including the initial -1, falls
// through to the form with the target. The indent is not used.
std::string ActionTransportLink::printParams(const std::string&)
{
    std::string text = std::string("Job=") + jobName(job) + ": ";
    if (job == JOB_MOVE_NEEDLE_TO_Z_POS)
        return text + "Cmd: " + command.toString() + " Result: " + result.toString();
    if (job == JOB_MOVE_TO_INTERNAL_POS)
        return text + "para[ " + std::to_string(firstValue) + ", " + std::to_string(secondValue) + "] ";
    return text + "para[ " + target.ToString() + ", " + std::to_string(firstValue) + ", " +
           std::to_string(secondValue) + "] ";
}
