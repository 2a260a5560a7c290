// Vessel states: a bed address resolved to its vessel, the queries with and without a lock, the updates
// and the direct query of the concurrent transport.
#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_QueryVesselStateWithLock.h"
#include "BedConfigMgrAct_UnlockVesselStateWithLock.h"
#include "BedConfigMgrAct_UpdateVesselState.h"
#include "BedConfigResult.h"
#include "HwPayloadContainer.h"
#include "Trace.h"
#include "VesselStateInfo.h"
#include "VirtualPosRack.h"
#include "WashPortRack.h"

#include <atomic>

namespace
{
// Lock handles of the whole program, the first 1.
std::atomic<int32_t> lastLockHandle{0};

struct Address
{
    int32_t T = 0;
    int32_t R = 0;
    int32_t U = 0;
    int32_t row = 0;
    int32_t column = 0;
};

Address Split(const ODF_LocationAddress& address)
{
    Address parts;
    address.Get(parts.T, parts.R, parts.U, parts.row, parts.column);
    return parts;
}

// Looks at bits 16 to 23 of the grid type: 0x00010000 counts as functional, 0x0000FFFF does not.
bool IsFunctionalGrid(const ODF_PlateGrid& grid)
{
    return (static_cast<uint32_t>(grid.grid_type) & 0x00FF0000u) != 0;
}
}  // namespace

// Finds the location behind a bed address. A user grid leads through its association to a payload
// and a location index, while T 0 and T -1 lead to the wash port and the virtual positions. On
// every failure the location is null and the code tells which link was missing.
int32_t DeviceBedConfigMgr::resolveLocation(int32_t T, int32_t R, HwPayloadLocation*& location)
{
    location = nullptr;
    UserAccessGrid* grid = nullptr;
    const int32_t found = findGrid(T, R, grid);
    if (found == 0)
    {
        // This code must stay distinct from the others, since jobUpdateVesselState skips a
        // location on it and stops on the rest.
        if (!grid->associated)
            return RE_USRACCGRID_LOC_NOTASSOC;
        HwPayloadContainer* payload = nullptr;
        findPayload(grid->HWPI, payload);
        location = payload != nullptr ? payload->findLocation(grid->locationIndex) : nullptr;
        return location != nullptr ? 0 : RE_INVALID_HWLOCATION;
    }
    // T 4 gives RE_INVALID_DRAWER, while T 2 with an unknown R gives what findGrid reported.
    if (T != 0 && T != -1)
        return T < 1 || T > 3 ? RE_INVALID_DRAWER : found;
    // The cast gives both branches the common base type, which the conditional needs because the
    // two racks are of different classes.
    BuiltInRack& rack = T == 0 ? static_cast<BuiltInRack&>(*washPort) : *virtualPositions;
    HwPayloadContainer* payload = rack.published();
    if (payload == nullptr)
        return RE_ODF_LOAD_FAILURE;
    // For a built-in rack R is the location index itself; there is no grid to map it.
    location = payload->findLocation(R);
    return location != nullptr ? 0 : RE_INVALID_USRACCGRID_LOC;
}

// Goes from location to unit to vessel. A missing unit and a bad row or column share one code, and
// the three pointers can be relied on together when the result is 0.
int32_t DeviceBedConfigMgr::resolveVessel(const ODF_LocationAddress& address, HwPayloadLocation*& location,
                                          BedUnit*& unit, VesselContent*& vessel)
{
    const Address parts = Split(address);
    unit = nullptr;
    vessel = nullptr;
    if (const int32_t result = resolveLocation(parts.T, parts.R, location); result != 0)
        return result;
    unit = location->findUnit(parts.U);
    vessel = unit != nullptr ? unit->vessel(parts.row, parts.column) : nullptr;
    return vessel != nullptr ? 0 : RE_INVALID_LOCATION_UNITRCPOS;
}

// The state is filled after the whole address has resolved, so a failed query leaves it as the
// caller passed it.
int32_t DeviceBedConfigMgr::jobQueryVesselState(const ODF_LocationAddress& address, VesselStateInfo& state)
{
    TRACE_STREAM(traceScope(), 1, " at TRURC=" << address.ToString() << ":");
    HwPayloadLocation* location = nullptr;
    BedUnit* unit = nullptr;
    VesselContent* vessel = nullptr;
    const int32_t result = resolveVessel(address, location, unit, vessel);
    if (result != 0)
        return result;
    state.location = address;
    state.content = *vessel;
    state.name = unit->name;
    state.grid = unit->grid;
    TRACE_STREAM(traceScope(), 1, " VesselStateInfo=" << state.toString());
    return 0;
}

int32_t DeviceBedConfigMgr::directQueryVesselState(const ODF_LocationAddress& address, VesselStateInfo& state)
{
    TRACE_STREAM(traceScope(), 1, "DirectQuery_VesselState");
    return jobQueryVesselState(address, state);
}

// Answers the query first and then deals with the lock. A lockHandle of -1 asks for a new lock,
// and other values must name one the grid already holds.
int32_t DeviceBedConfigMgr::jobQueryVesselStateWithLock(BedConfigMgrAct_QueryVesselStateWithLock& action)
{
    if (const int32_t result = jobQueryVesselState(action.address, action.answer); result != 0)
        return result;
    const Address parts = Split(action.address);
    UserAccessGrid* grid = nullptr;
    // The answer is already filled at this point, so an address without a grid can be read but not
    // locked.
    if (findGrid(parts.T, parts.R, grid) != 0)
        return RE_INVALID_USRACCGRID_LOC_FORLOCK;
    if (action.lockHandle == -1)
    {
        // The atomic increment gives concurrent callers different handles. They count up from 1,
        // apart from the -1 that asks for a new one.
        const int32_t handle = ++lastLockHandle;
        const UserAccessGrid::LockCookie& cookie = grid->locks[handle] = {action.address, action.CC};
        action.LHN = handle;
        TRACE_STREAM(traceScope(), 1, " lock cookie=" << cookie.toString() << ", LockHandle=" << handle);
        return 0;
    }
    // Handles are looked up in the grid of the address, so one taken on another grid is unknown
    // here.
    const auto held = grid->locks.find(action.lockHandle);
    if (held == grid->locks.end())
        return RE_INVALID_LOCKHANDLE;
    action.LHN = action.lockHandle;
    TRACE_STREAM(traceScope(), 1, " lock cookie=" << held->second.toString());
    return 0;
}

int32_t DeviceBedConfigMgr::jobUnlockVesselStateWithLock(BedConfigMgrAct_UnlockVesselStateWithLock& action)
{
    TRACE_STREAM(traceScope(), 1, " at TRURC=" << action.address.ToString() << ", LockHandle=" << action.lockHandle << ":");
    const Address parts = Split(action.address);
    UserAccessGrid* grid = nullptr;
    if (findGrid(parts.T, parts.R, grid) != 0)
        return RE_INVALID_USRACCGRID_LOC_FORLOCK;
    const auto held = grid->locks.find(action.lockHandle);
    if (held == grid->locks.end())
        return RE_INVALID_LOCKHANDLE;
    // The cookie is traced before the erase, which invalidates the iterator. A second unlock with
    // the same handle gets RE_INVALID_LOCKHANDLE.
    TRACE_STREAM(traceScope(), 1, " lock cookie=" << held->second.toString());
    grid->locks.erase(held);
    return 0;
}

// Mode 1 sets the volume of one vessel and mode 6 empties it. Mode 5 empties the vessels of one
// unit, mode 4 those of one container, mode 3 those of one drawer and mode 2 those of the three
// drawers.
int32_t DeviceBedConfigMgr::jobUpdateVesselState(BedConfigMgrAct_UpdateVesselState& action)
{
    const Address parts = Split(action.address);
    const int32_t mode = action.FCMT;
    if (mode < 1 || mode > 6)
        return RE_INVALID_USRACCGRID_LOC;
    // Which drawers and containers the mode covers, and whether one unit or one vessel of each.
    const int32_t firstDrawer = mode == 2 ? 1 : parts.T;
    const int32_t lastDrawer = mode == 2 ? 3 : parts.T;
    const bool allContainers = mode == 2 || mode == 3;
    const bool oneUnit = mode >= 5;
    const bool oneVessel = mode == 1 || mode == 6;
    // The volume passes through single precision, so 0.1 is stored as about 0.1000000015. Modes
    // other than 1 write 0.
    const double volume = mode == 1 ? static_cast<double>(static_cast<float>(action.V)) : 0.0;
    for (int32_t T = firstDrawer; T <= lastDrawer; ++T)
        for (int32_t R = allContainers ? 1 : parts.R; R <= (allContainers ? 3 : parts.R); ++R)
        {
            HwPayloadLocation* location = nullptr;
            const int32_t resolved = resolveLocation(T, R, location);
            // A container without an association is passed over, which lets mode 2 get through its
            // nine containers when some are unused. Another error ends the update, and what was
            // written before it stays written.
            if (resolved == RE_USRACCGRID_LOC_NOTASSOC)
                continue;
            if (resolved != 0)
                return resolved;
            std::vector<BedUnit*> units;
            if (oneUnit || oneVessel)
                units.push_back(location->findUnit(parts.U));
            else
                for (auto& [index, unit] : location->units)
                    units.push_back(unit.get());
            for (BedUnit* unit : units)
            {
                // findUnit may give null for an unknown unit. A functional grid ends the update
                // with this code in the modes that cover whole containers too.
                if (unit == nullptr || IsFunctionalGrid(unit->grid))
                    return RE_INVALID_LOCATION_UNITRCPOS;
                if (!oneVessel)
                {
                    for (VesselContent& vessel : unit->allVessels())
                        vessel.volume_ul = 0.0;
                    continue;
                }
                VesselContent* vessel = unit->vessel(parts.row, parts.column);
                if (vessel == nullptr)
                    return RE_INVALID_LOCATION_UNITRCPOS;
                TRACE_STREAM(traceScope(), 1, " before update: volume_ul=" << vessel->volume_ul);
                vessel->volume_ul = volume;
                TRACE_STREAM(traceScope(), 1, " after  update: volume_ul=" << vessel->volume_ul);
            }
        }
    return 0;
}
