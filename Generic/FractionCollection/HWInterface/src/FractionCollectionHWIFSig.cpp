/*
 * Gives each hardware-interface signal its number, type, run time and trigger at construction, and
 * turns type and reply into text for logs. The number comes from a shared atomic counter, so
 * signals made later sort later in a queue keyed by it until the counter wraps.
 */
#include "FractionCollectionHWIFSig.h"

#include "FractionTrigger.h"
#include "SignalType.h"

#include <atomic>

TYPED_OBJECT_DEFINE(FractionCollectionHWIFSig, SigBase, SignalType::KIND_SIGNAL, "FractionCollectionHWIFSig")

namespace
{
// The hardware sides and the collection processes of several blocks make these signals on their own
// threads, and the numbers are the keys of the request queue: one atomic counter gives each its own.
std::atomic<int32_t>& sigIdCounter()
{
    // Counting starts at 1, which leaves 0 free for the request queue to mean that nothing is
    // outstanding.
    static std::atomic<int32_t> counter{1};
    return counter;
}

const char* const typeNames[] = {
    "FRACTION_BEGIN_SIG",   "FRACTION_END_SIG",       "SET_POSITION_SIG",        "LOCK_TRAY_SIG",
    "SWITCH_ACTIVITY_SIG",  "ACTION_BRACKET_SIG",     "FC_CONFIGURATION_SIG",    "FC_CONFIGFEEDBACK_SIG",
    "DELAYSENSOR_CONFIG_SIG", "FRACTIONDATA_CONFIG_SIG", "HW_READY_SIG",          "HW_POSITION_CHANGED",
};
}  // namespace

FractionCollectionHWIFSig::FractionCollectionHWIFSig(int32_t sigType, FractionTrigger* trigger, double runTime)
    : SigId(sigIdCounter().fetch_add(1)), sigType(sigType), runTime(runTime), trigger(trigger)
{
}

// Defaulted here, where FractionTrigger is a complete type, as the unique_ptr needs to delete it.
FractionCollectionHWIFSig::~FractionCollectionHWIFSig() = default;

std::string FractionCollectionHWIFSig::typeName() const
{
    // Types start at 1, the table at 0: SET_POSITION_SIG, 3, reads entry 2.
    if (sigType >= FRACTION_BEGIN_SIG && sigType <= HW_POSITION_CHANGED)
        return typeNames[sigType - FRACTION_BEGIN_SIG];
    return "unkown signal type";
}

std::string FractionCollectionHWIFSig::toString() const
{
    return "id " + std::to_string(SigId) + ", " + typeName();
}

std::string FractionCollectionHWIFSig::replyText(bool interruptedNamed) const
{
    switch (reply)
    {
    case REPLY_DONE:
        return "DONE";
    case REPLY_INTERRUPTED:
        if (interruptedNamed)
            return "INTERRUPTED";
        // Without the name this leaves the switch and yields "RE 1".
        break;
    case REPLY_ABORTED:
        return "ABORTED";
    case REPLY_FAILED:
        return "FAILED";
    default:
        break;
    }
    return "RE " + std::to_string(reply);
}

FractionTrigger* FractionCollectionHWIFSig::takeTrigger()
{
    // The caller now owns the trigger; a second call returns null.
    return trigger.release();
}
