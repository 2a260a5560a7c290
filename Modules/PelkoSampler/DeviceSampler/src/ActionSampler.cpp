/*
 * Carries a sampler job, its target and two pairs of number and pointer to the one DeviceSampler,
 * whose startJob picks the work by the job number. The device's finishing reply comes back as a
 * number, which resultText turns into a name. Sending needs no device argument, since execute
 * looks up the single instance itself.
 */
#include "ActionSampler.h"

#include "DeviceSampler.h"
#include "SignalType.h"

#include <sstream>

TYPED_OBJECT_DEFINE(ActionSampler, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionSampler",
                    &newTypedObject<ActionSampler>)

ActionSampler::ActionSampler() = default;

ActionSampler::ActionSampler(int32_t job, const ODF_LocationAddress& target, int32_t firstValue, void* firstPointer,
                             int32_t secondValue, void* secondPointer)
    : job(job), firstValue(firstValue), firstPointer(firstPointer), secondValue(secondValue),
      secondPointer(secondPointer), target(target)
{
}

// For jobs without a place to go: target keeps its default-constructed value. The pointers are
// only stored here, and the defaulted destructor does not free them, so their owner stays with the
// caller.
ActionSampler::ActionSampler(int32_t job, int32_t firstValue, void* firstPointer, int32_t secondValue,
                             void* secondPointer)
    : job(job), firstValue(firstValue), firstPointer(firstPointer), secondValue(secondValue),
      secondPointer(secondPointer)
{
}

ActionSampler::~ActionSampler() = default;

const char* ActionSampler::jobName(int32_t job)
{
    switch (job)
    {
    case JOB_UNDEF:
        return "JOB_UNDEF";
    case JOB_CLEANUP_ABORT:
        return "JOB_CLEANUP_ABORT";
    case JOB_NEEDLE_TO_TARGET:
        return "JOB_NEEDLE_TO_TARGET";
    case JOB_NEEDLE_INTO_TARGET:
        return "JOB_NEEDLE_INTO_TARGET";
    case JOB_DRAW:
        return "JOB_DRAW";
    case JOB_SET_HIGH_PRESS_LIMIT:
        return "JOB_SET_HIGH_PRESS_LIMIT";
    default:
        return "undefined";
    }
}

const char* ActionSampler::resultText(int32_t result)
{
    switch (result)
    {
    case RE_VIAL_MISSING:
        return "RE_VIAL_MISSING";
    case RE_VIAL_POS_NOT_VALID:
        return "RE_VIAL_POS_NOT_VALID";
    case RE_CLOSED_REMOTE_SERVICE:
        return "RE_CLOSED_REMOTE_SERVICE";
    // Codes outside the sampler's own 6 to 8 fall back to the names shared by the actions.
    default:
        return commonResultText(result);
    }
}

void ActionSampler::execute()
{
    OpSeqActionExecuted::execute();
    DeviceSampler* device = DeviceSampler::instance();
    sendToDevice(device->getHostPid(), device, device->getName());
}

std::string ActionSampler::printParams(const std::string&)
{
    std::ostringstream text;
    // The draw prints its target and both pairs; other jobs print neither the target nor the
    // second pointer. Pointers appear as addresses and are not followed.
    if (job == JOB_DRAW)
        text << jobName(job) << " - " << target.ToString() << ", " << firstValue << ", " << firstPointer << ", "
             << secondValue << ", " << secondPointer;
    else
        text << OpSeqActionGeneric::describe() << "." << jobName(job) << ":para[ " << firstValue << ", "
             << firstPointer << ", " << secondValue << "] ";
    return text.str();
}
