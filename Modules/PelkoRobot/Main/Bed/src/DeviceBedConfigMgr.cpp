#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_QueryVesselState.h"
#include "BedControlNotificationSig.h"
#include "FractionConfigFeedBack.h"
#include "Trace.h"

DeviceBedConfigMgr* DeviceBedConfigMgr::getInstance()
{
    static DeviceBedConfigMgr device;
    return &device;
}

DeviceBedConfigMgr::DeviceBedConfigMgr() : BedDevice("DeviceBedConfigMgr", false) {}

void DeviceBedConfigMgr::handleNotification(BedControlNotificationSig* signal)
{
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr: BedControlNotificationSig dropped");
    signal->free();
}

void DeviceBedConfigMgr::sigHandler(FractionConfigFeedBack* signal)
{
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr: FractionConfigFeedBack dropped");
    signal->free();
}

int32_t DeviceBedConfigMgr::DirectQuery_VesselState(const ODF_LocationAddress&, VesselStateInfo&) const
{
    return RE_INVALID_HWLOCATION;
}

void DeviceBedConfigMgr::doAction(uint32_t channel, bool abortRequested)
{
    auto* query = signalCast<BedConfigMgrAct_QueryVesselState>(getCurrentAction(channel));
    if (query == nullptr)
    {
        BedDevice::doAction(channel, abortRequested);
        return;
    }
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr: no vessel at " << query->address.ToString());
    finishAction(DirectQuery_VesselState(query->address, query->answer), channel);
}
