/*
 * Carries an action to the automation device's host and ties the request it serves to its own
 * lifetime. The reply must be set on the request before the action is deleted, since deletion
 * sends it back.
 */
#include "PelkoFCAutomationAction.h"

#include "FractionCollectionHWIFSig.h"
#include "PelkoFCAutomationDevice.h"
#include "SignalType.h"

void PelkoFCAutomationAction::ReturnRequest::operator()(FractionCollectionHWIFSig* signal) const
{
    // unique_ptr calls this only for a non-null pointer, so actions without a request return
    // nothing.
    signal->ReturnToSender();
}

PelkoFCAutomationAction::PelkoFCAutomationAction() = default;

PelkoFCAutomationAction::PelkoFCAutomationAction(int32_t kind, const char* name, int32_t internalId,
                                                 int32_t clientHandle, FractionCollectionHWIFSig* request)
    : kind(kind), mFCInternalID(internalId), mClientHandle(clientHandle), name(name), request(request)
{
}

PelkoFCAutomationAction::~PelkoFCAutomationAction() = default;

void PelkoFCAutomationAction::execute()
{
    OpSeqActionExecuted::execute();
    PelkoFCAutomationDevice& device = PelkoFCAutomationDevice::instance();
    // The work is not done here: the action is only sent to the host.
    sendToDevice(device.getHostPid(), &device, device.getName());
}

const char* PelkoFCAutomationAction::getResultText()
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
    default:
        return "NO_TEXT_DEFINED";
    }
}

// printParams is virtual, so the fields of the derived action appear too.
std::string PelkoFCAutomationAction::describe() { return std::string(getType().getName()) + ": " + printParams(""); }

std::string PelkoFCAutomationAction::printParams(const std::string&)
{
    return "mFCInternalID=" + std::to_string(mFCInternalID) + ", mClientHandle=" + std::to_string(mClientHandle);
}
