/*
 * Makes the numbered actions that ask the bed control to lock or unlock a drawer, and renders them
 * and their replies as text. The counter is this file's own, so a number identifies an action only
 * among those of this type.
 */
#include "ActionBedControl.h"

#include "DeviceBedControl.h"
#include "SignalType.h"

#include <atomic>
#include <sstream>

TYPED_OBJECT_DEFINE(ActionBedControl, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionBedControl", &newTypedObject<ActionBedControl>)

namespace
{
// Actions are made on the senders' threads.
std::atomic<int32_t> lastActionId{0};
}  // namespace

ActionBedControl::ActionBedControl() : BedDeviceAction(++lastActionId) {}

// A null requester is accepted and gives an empty name. Within the initialisers the word means the
// parameter, which hides the member.
ActionBedControl::ActionBedControl(int32_t job, const OpSeqDeviceGeneric* requester, int32_t drawer, void* parameter,
                                   int32_t value)
    : BedDeviceAction(++lastActionId), job(job), drawer(drawer), parameter(parameter), value(value),
      requester(requester != nullptr ? requester->getName() : "")
{
}

ActionBedControl::~ActionBedControl() = default;

const char* ActionBedControl::jobName(int32_t job)
{
    switch (job)
    {
    case JOB_UNDEF:
        return "JOB_UNDEF";
    case JOB_DRAWER_LOCK:
        return "JOB_DRAWER_LOCK";
    case JOB_DRAWER_UNLOCK:
        return "JOB_DRAWER_UNLOCK";
    default:
        return "undefined";
    }
}

// Reads the action's current reply at each call, so the text follows a changed reply. A new result
// code needs its own case here, or it reads "NO_TEXT_DEFINED".
const char* ActionBedControl::getResultText()
{
    switch (getReply())
    {
    case RA_DONE:
        return "RA_DONE";
    case RE_INTERRUPTED:
        return "RE_INTERRUPTED";
    case RE_ABORTED:
        return "RE_ABORTED";
    case RE_DEPENDENT_ACTION_FAILED:
        return "RE_DEPENDENT_ACTION_FAILED";
    case RE_DRAWER_NOT_PRESENT:
        return "RE_DRAWER_NOT_PRESENT";
    case RE_DRAWER_INVALID_POS:
        return "RE_DRAWER_INVALID_POS";
    default:
        return "NO_TEXT_DEFINED";
    }
}

std::string ActionBedControl::printParams(const std::string& indent)
{
    std::ostringstream text;
    // The parameter is a void pointer, so the stream writes its address and never reads what it
    // points to. Drawer 2 with value 0 ends as "para[ 2, <address>, 0] ".
    text << BedDeviceAction::printParams(indent) << "." << jobName(job) << ": '" << requester << "' para[ " << drawer
         << ", " << parameter << ", " << value << "] ";
    return text.str();
}

BedDevice& ActionBedControl::device() const
{
    return *DeviceBedControl::instance();
}
