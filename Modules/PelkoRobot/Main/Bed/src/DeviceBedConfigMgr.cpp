#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_QueryVesselState.h"
#include "BedControlNotificationSig.h"
#include "FractionConfigFeedBack.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"

namespace
{
TraceScope bedConfigMgrScope("DeviceBedConfigMgr");

int NotBuilt(StringTokenizer&)
{
    return BedDevice::answerNotBuilt("DeviceBedConfigMgr");
}

// The shell commands of the device: each answers that the device is not built yet.
TraceFunction dumpBedConfigFunction(&NotBuilt, "DeviceBCMDumpBedConfig([ int hwPosIdx [, int location ] ] )");
TraceFunction dumpShadowConfigFunction(&NotBuilt, "DeviceBCMDumpShadowConfig([ int hwPosIdx [, int posIdx [, int location ] ] ])");
TraceFunction dumpUsrAccGridConfigFunction(&NotBuilt, "DeviceBCMDumpUsrAccGridConfig(int drawer, int rack)");
TraceFunction dumpUsrAccGridUnitFunction(&NotBuilt, "DeviceBCMDumpUsrAccGridUnit(int drawer, int rack, int unit)");
}  // namespace

DeviceBedConfigMgr* DeviceBedConfigMgr::getInstance()
{
    static DeviceBedConfigMgr device;
    return &device;
}

DeviceBedConfigMgr::DeviceBedConfigMgr() : BedDevice("DeviceBedConfigMgr", bedConfigMgrScope, false) {}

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
