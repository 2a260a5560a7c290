/*
 * Holds what is known of one collector and describes it as text; the two init hooks do nothing
 * here.
 */
#include "FractionCollector.h"

void FractionCollector::initPidsHook(InitSignal*) {}

void FractionCollector::initServiceHook(InitSignal*) {}

void FractionCollector::setRemoteServiceId(uint16_t rsid)
{
    remoteServiceId = rsid;
    // The flag tells an id of 0 that was set from one that was not, so toString() can show the
    // former.
    remoteServiceIdSet = 1;
}

std::string FractionCollector::toString() const
{
    std::string text = "   " + name + "\n      used as";
    // The master bit wins if both cluster bits are set; the recovery mark is tested separately and
    // can follow any of the three usages.
    if (hasUsageFlag(USAGE_MASTER))
        text += " master of FC_Cluster, #" + std::to_string(memberNumber);
    else if (hasUsageFlag(USAGE_SLAVE))
        text += " slave of FC_Cluster,  #" + std::to_string(memberNumber);
    else
        text += " unclustered FC";
    if (hasUsageFlag(USAGE_RECOVERY))
        text += " Recovery-FC";
    switch (activityState)
    {
    case INACTIVE:
        text += "  in-active";
        break;
    case ACTIVE:
        text += "  active";
        break;
    case UNKNOWN:
        text += "  unknown";
        break;
    default:
        break;
    }
    if (remoteServiceIdSet != 0)
        text += "\n        RSId: " + std::to_string(remoteServiceId);
    return text;
}
