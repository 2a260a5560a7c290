#include "DeviceBedConfigMgr.h"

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
