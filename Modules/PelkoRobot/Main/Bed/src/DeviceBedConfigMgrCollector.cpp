// The fraction collector's side of the bed: its announcement and feedback, and the positions the manager
// queues for it while the bed changes and sends at the end of each job.
#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_UpdateVesselState.h"
#include "BedConfigMgrAction.h"
#include "FcPositionQueue.h"
#include "FractionBedConfigurationSig.h"
#include "FractionConfigFeedBack.h"
#include "HwPayloadContainer.h"
#include "ODF_LocationAddress.h"
#include "Trace.h"

namespace
{
// The bed's drawers and containers per drawer, as the collector's limits.
constexpr int32_t DRAWERS = 3;
// Together with the drawers these are the bounds that findGrid accepts; the collector is told both
// when it announces itself.
constexpr int32_t CONTAINERS = 3;
constexpr const char* INVALID_LOCATION_NAME = "Invalid HW-State";
}  // namespace

// An announcement is answered at once with a bed configuration signal and the limits; any other
// message is feedback on a vessel.
void DeviceBedConfigMgr::sigHandler(FractionConfigFeedBack* signal)
{
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr::sigHandler(FractionConfigFeedBack): messageType="
                                      << signal->messageType << ", drawer=" << signal->tray << ", container=" << signal->rack
                                      << ", unit=" << signal->unit << ", row=" << signal->row << ", column=" << signal->col
                                      << ", volumeCurr=" << signal->fillVolume << "ul");
    if (signal->messageType == FractionConfigFeedBack::ANNOUNCE_PID)
    {
        // The announced process, not the sender, is the collector.
        fractionCollectorPid = signal->pid;
        (new FractionBedConfigurationSig(getHostPid()))->Send(fractionCollectorPid);
        (new FractionBedConfigurationSig(FcPositionQueue::KIND_LIMITS, ODF_PlateGrid(), "", DRAWERS, CONTAINERS, 0))
            ->Send(fractionCollectorPid);
    }
    else
    {
        // Feedback becomes a job instead of being applied here, so it takes its turn behind jobs
        // that are already changing the bed.
        ODF_LocationAddress address;
        address.Set(signal->tray, signal->rack, signal->unit, signal->row, signal->col);
        executeActionToSelf(new BedConfigMgrAct_UpdateVesselState(signal->messageType, address, signal->fillVolume));
    }
    signal->free();
}

// Queues the units of one location, each judged by its own grid type and the tray, so a location
// can be offered in part.
void DeviceBedConfigMgr::queuedUpdateFCPositionStore_CreateLocation(int32_t T, int32_t R,
                                                                    const HwPayloadLocation& location)
{
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr::queuedUpdateFCPositionStore_CreateLocation");
    TRACE_STREAM(traceScope(), 1, "T=" << T << ",R=" << R << " with\n" << hwLocationText(location));
    for (const auto& [index, unit] : location.units)
    {
        const int32_t usage = FcPositionQueue::positionUsage(T, unit->grid.grid_type);
        TRACE_STREAM(traceScope(), 1, "| +-Unit 'U" << index << "'\n| | add to FC-config:");
        // Usage 0 means that the collector has no use for this unit: it is traced but not queued.
        if (usage == 0)
        {
            TRACE_STREAM(traceScope(), 1, "| | NO");
            continue;
        }
        TRACE_STREAM(traceScope(), 1, "| | yes, PUA=" << usage);
        fcQueue->addUnit(T, R, *unit, usage);
    }
}

// Without a payload, all positions of the drawer are removed. With one, its locations are added,
// their index serving as container number; earlier positions are not removed first, so a caller
// that replaces a payload asks for the removal itself.
void DeviceBedConfigMgr::queuedUpdateFCPositionStore_PayLoad(int32_t T, const HwPayloadContainer* payload)
{
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr::queuedUpdateFCPositionStore_PayLoad: T=" << T);
    if (payload == nullptr)
    {
        TRACE_STREAM(traceScope(), 1, " remove");
        fcQueue->removeDrawer(T);
        return;
    }
    TRACE_STREAM(traceScope(), 1, " create: '" << payload->name << "'");
    for (const auto& [index, location] : payload->locations)
        queuedUpdateFCPositionStore_CreateLocation(T, index, *location);
}

// Removes a single container and leaves the rest of the drawer alone.
void DeviceBedConfigMgr::queuedUpdateFCPositionStore_RemoveLocation(int32_t T, int32_t R)
{
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr::queuedUpdateFCPositionStore_RemoveLocation: T=" << T << ",R=" << R);
    fcQueue->removeContainer(T, R);
}

void DeviceBedConfigMgr::queueInvalidLocation()
{
    const ODF_LocationAddress none = copyNoLocationTRURC();
    ODF_PlateGrid grid;
    // Unit, tray and rack are all -1 here, and the grid has a single point.
    grid.grid_idx = none.plate.unit;
    grid.grid_num_points = ODF_Vector2I{1, 1};
    // A place the collector may name, never one it may use.
    fcQueue->addUnit(none.tray, none.rack, INVALID_LOCATION_NAME, grid, 0);
}

// Empties into the trace when there is no collector, and otherwise sends. Only texts of sent
// updates become detail lines, so the transaction log shows what really went out.
void DeviceBedConfigMgr::emitFCConfiguration(BedConfigMgrAction& action)
{
    TRACE_STREAM(traceScope(), 1, " queued updates:");
    // -1 stands for no collector until an announcement sets the process.
    if (fractionCollectorPid == -1)
    {
        // No collector has announced itself (its main does so at its start): nothing would take them.
        for (const std::string& text : fcQueue->drop())
            TRACE_STREAM(traceScope(), 1, " " << text << ": no fraction collector is served");
        return;
    }
    for (const std::string& text : fcQueue->sendTo(fractionCollectorPid))
    {
        TRACE_STREAM(traceScope(), 1, " " << text);
        action.appendDetailLine(text);
    }
}
