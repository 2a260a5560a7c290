/*
 * Holds the identity of one fraction collector and its role as a set of usage flags. Changing the
 * recovery flag also sends a trigger to the event controller, so flags must be changed through
 * these methods for the rest of the system to notice.
 */
#include "FractionCollector.h"

#include "EventController.h"
#include "Trace.h"

namespace
{
TraceScope collectorScope("FractionCollector");
}  // namespace

FractionCollector::FractionCollector(const std::string& memberName, int32_t number, uint16_t flags, uint16_t socket)
    : name(memberName), usageFlags(flags), memberNumber(number), rsId(socket)
{
}

FractionCollector::~FractionCollector() = default;

void FractionCollector::addUsageFlag(uint16_t flag)
{
    // The test is for equality, so a mask that combines RECOVERY_FC with other flags sets the bits
    // but sends no trigger. Adding the flag again sends it again.
    if (flag == RECOVERY_FC)
        EventController::sendTrigger(RECOVERY_ON_TRIGGER);
    usageFlags = static_cast<uint16_t>(usageFlags | flag);
    TRACE_STREAM(collectorScope, 2, "FractionCollector::addUsageFlag(): " << TraceFormat("%x", usageFlags));
}

void FractionCollector::clearUsageFlag(uint16_t flag)
{
    if (flag == RECOVERY_FC)
        EventController::sendTrigger(RECOVERY_OFF_TRIGGER);
    // Only the given bits go: 0x5 without 0x1 leaves 0x4.
    usageFlags = static_cast<uint16_t>(usageFlags & ~flag);
    TRACE_STREAM(collectorScope, 2, "FractionCollector::clearUsageFlag(): " << TraceFormat("%x", usageFlags));
}

std::string FractionCollector::toString() const
{
    std::string text = "   " + name + "\n      used as";
    // Master is tested first and wins if both cluster flags are set.
    if (hasUsageFlag(CLUSTER_MASTER))
        text += " master of FC_Cluster, #" + std::to_string(memberNumber);
    else if (hasUsageFlag(CLUSTER_SLAVE))
        text += " slave of FC_Cluster,  #" + std::to_string(memberNumber);
    else
        text += " unclustered FC";
    if (hasUsageFlag(RECOVERY_FC))
        text += " Recovery-FC";
    switch (activity)
    {
    case INACTIVE: return text + "  in-active";
    case ACTIVE: return text + "  active";
    default: return text + "  unknown";
    }
}
