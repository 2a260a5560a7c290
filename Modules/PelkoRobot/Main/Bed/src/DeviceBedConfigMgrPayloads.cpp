// The drawer and payload jobs: tag data becomes a payload at its drawer position, a payload taken off
// goes into the shadow store, and the payload's locations are mapped to the user grids.
#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_ConfigPhysDrawer.h"
#include "BedConfigMgrAct_ConfigPhysPayLoad.h"
#include "BedConfigMgrAct_LockPhysDrawer.h"
#include "BedConfigResult.h"
#include "HwPayloadContainer.h"
#include "ODFObject_PelkoRackBase.h"
#include "ODF_LocalObjectContainer.h"
#include "ObjectDefinitionFactory.h"
#include "Trace.h"

#include <map>

namespace
{
constexpr int32_t DOMAIN_BED_PAYLOAD = 2;

size_t Slot(int32_t HWPI)
{
    return static_cast<size_t>(HWPI - 1);
}
}  // namespace

int32_t DeviceBedConfigMgr::jobLockPhysDrawer(BedConfigMgrAct_LockPhysDrawer& action)
{
    if (action.T < 1 || action.T > 3)
        return RE_INVALID_DRAWER;
    bool& locked = drawerLocked[static_cast<size_t>(action.T - 1)];
    const bool wanted = action.L != 0;
    if (locked == wanted)
        return wanted ? RE_DRAWER_LOCKED : RE_DRAWER_NOTLOCKED;
    locked = wanted;
    return 0;
}

int32_t DeviceBedConfigMgr::jobConfigPhysDrawer(BedConfigMgrAct_ConfigPhysDrawer& action)
{
    if (action.D < 1 || action.D > 3)
        return RE_INVALID_DRAWER;
    if (drawerLocked[static_cast<size_t>(action.D - 1)])
        return RE_DRAWER_LOCKED;
    suppressEvents = true;
    // Each position's job is logged as every job of the manager is; its result does not make the drawer's.
    for (const ContainerTagDataBlock* block : {&action.front, &action.back})
    {
        BedConfigMgrAct_ConfigPhysPayLoad payload(*block);
        (void)closeJob(payload, jobConfigPhysPayLoad(payload));
    }
    suppressEvents = false;
    sendChangeEvents();
    return 0;
}

int32_t DeviceBedConfigMgr::jobConfigPhysPayLoad(BedConfigMgrAct_ConfigPhysPayLoad& action)
{
    const int32_t HWPI = action.HWPI;
    HwLocation record;
    if (HWPI < 1 || HWPI > 6 || !table.find(HWPI, record))
        return RE_INVALID_HWPOSIDX;
    std::unique_ptr<HwPayloadContainer>& slot = payloads[Slot(HWPI)];
    if (action.query)
    {
        TRACE_STREAM(traceScope(), 1, " query phys payload at HWPI=" << HWPI << ":");
        if (slot == nullptr)
            return RE_HWPOS_EMPTY;
        action.block.copyData(slot->tagData);
        action.identity = slot->identity;
        return 0;
    }
    if (drawerLocked[static_cast<size_t>(record.drawer - 1)])
        return RE_DRAWER_LOCKED;
    if (!lastTagStamps[Slot(HWPI)].takeIfNewer(action.block.getStamp()))
        return RE_REDUNDANT_RFID_DATA;
    int32_t result = 0;
    if (!action.block.isPresent())
    {
        result = removePayload(HWPI);
        if (result != 0)
            return result;
    }
    else
    {
        if (action.block.getPN().empty() || action.block.getSN().empty())
            return RE_INVALID_RFID_DATA;
        action.identity = PayloadIdentity::fromTag(action.block);
        TRACE_STREAM(traceScope(), 1, " configure phys payload with " << action.block.toString() << "\n  "
                                                                      << action.identity.toString());
        if (slot != nullptr)
            return RE_HWPOS_NOTEMPTY;
        result = configurePayload(action);
        if (result != 0)
            return result;
    }
    TRACE_STREAM(traceScope(), 1, " ...updating user-access-grid for HWPI=" << HWPI << "...");
    action.keepResult(mapToUserGrids(HWPI));
    emitFCConfiguration(action);
    emitCalibJobs(action);
    sendChangeEvents();
    return action.keptResult() != 0 ? action.keptResult() : result;
}

int32_t DeviceBedConfigMgr::configurePayload(BedConfigMgrAct_ConfigPhysPayLoad& action)
{
    const int32_t HWPI = action.HWPI;
    std::vector<std::unique_ptr<HwPayloadContainer>>& shadow = shadows[Slot(HWPI)];
    std::unique_ptr<HwPayloadContainer>& slot = payloads[Slot(HWPI)];
    for (auto entry = shadow.rbegin(); entry != shadow.rend(); ++entry)
        if ((*entry)->identity == action.identity)
        {
            TRACE_STREAM(traceScope(), 1, " ...found in shadow store...");
            action.foundInShadow = true;
            slot = std::move(*entry);
            shadow.erase(std::next(entry).base());
            TRACE_STREAM(traceScope(), 1, " ...moved back to bed...");
            slot->stamp.takeIfNewer(action.block.getStamp());
            slot->tagData.copyData(action.block);
            for (auto& [index, location] : slot->locations)
            {
                location->stamp.takeIfNewer(action.block.getStamp());
                if (location->calibState.stamp.isOlderThan(action.block.getStamp()))
                {
                    location->calibState.current = CQL();
                    location->calibState.accessible = false;
                }
            }
            break;
        }
    if (slot == nullptr)
    {
        TRACE_STREAM(traceScope(), 1, " ...create new phys payload at HWPI=" << HWPI << "," << action.identity.toString() << "...");
        TRACE_STREAM(traceScope(), 1, " ...check default ODF-volumes...");
        // The look-up waits for the object device's answer: a block without one has no objects.
        if (!ObjectDefinitionFactory::IsServed())
            return RE_ODF_LOAD_FAILURE;
        ODF_LocalObjectContainer lookup(ContainerTagDataBlock::tagNameOf(HWPI), ODFObject_PelkoRackBase::classId(), nullptr,
                                        false);
        const auto* rack = lookup.GetNewObject("", action.identity.key, false) == ODF_LocalObjectContainer::RESULT_SUCCESS
                               ? dynamic_cast<const ODFObject_PelkoRackBase*>(lookup.GetLocalObject())
                               : nullptr;
        if (rack == nullptr)
            return RE_ODF_LOAD_FAILURE;
        TRACE_STREAM(traceScope(), 1, " ...using default ODF-object=" << lookup.GetObjectIdentity().GetNameKey() << "...");
        std::unique_ptr<ODFObject_PelkoRackBase> copy(static_cast<ODFObject_PelkoRackBase*>(rack->Clone()));
        if (const int32_t created = HwPayloadContainer::createOnBed(HWPI, action.block, action.identity, std::move(copy), slot);
            created != 0)
            return created;
    }
    // A rack put at another position leaves no older state of itself behind.
    for (int32_t other = 1; other <= 6; ++other)
    {
        std::vector<std::unique_ptr<HwPayloadContainer>>& list = shadows[Slot(other)];
        for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
            if ((*entry)->identity == action.identity)
            {
                TRACE_STREAM(traceScope(), 1, " ...delete multiple state-instance of phys payload from shadow store at HWPI="
                                                  << other << "...");
                list.erase(std::next(entry).base());
                break;
            }
    }
    TRACE_STREAM(traceScope(), 1, " ...create calib domains at HWPI=" << HWPI << "...");
    queuedUpdateCalibJob_CreatePayLoad(*slot, DOMAIN_BED_PAYLOAD, action.block.getStamp());
    return 0;
}

int32_t DeviceBedConfigMgr::removePayload(int32_t HWPI)
{
    TRACE_STREAM(traceScope(), 1, " remove phys payload at HWPI=" << HWPI);
    std::unique_ptr<HwPayloadContainer>& slot = payloads[Slot(HWPI)];
    if (slot == nullptr)
        return RE_HWPOS_EMPTY;
    TRACE_STREAM(traceScope(), 1, " ...move phys payload to shadow store at HWPI=" << HWPI << "...");
    // The store keeps one payload per position: the one taken off last.
    std::vector<std::unique_ptr<HwPayloadContainer>>& shadow = shadows[Slot(HWPI)];
    shadow.clear();
    slot->shadowAge = 1;
    const HwLocation record = slot->record;
    shadow.push_back(std::move(slot));
    TRACE_STREAM(traceScope(), 1, " ...remove calib domains at HWPI=" << HWPI << "...");
    queuedUpdateCalibJob_RemovePayLoad(record.drawer, record.container, ChangeId::fresh());
    return 0;
}

void DeviceBedConfigMgr::dissociate(UserAccessGrid& grid)
{
    grid.associated = false;
    queuedUpdateFCPositionStore_RemoveLocation(grid.drawer, grid.container);
    grid.HWPI = UserAccessGrid::NOT_SET;
    grid.locationIndex = UserAccessGrid::NOT_SET;
    grid.stamp.renew();
    grid.calibStamp.renew();
    takeStamps(grid);
}

int32_t DeviceBedConfigMgr::mapToUserGrids(int32_t HWPI)
{
    HwLocation record;
    if (!table.find(HWPI, record) || HWPI < 1 || HWPI > 6)
        return RE_INVALID_HWPOSIDX;
    HwPayloadContainer* payload = payloads[Slot(HWPI)].get();
    UserAccessGrid* grid = nullptr;
    if (payload == nullptr)
    {
        for (int32_t container = 1; container <= 3; ++container)
            if (findGrid(record.drawer, container, grid) == 0 && grid->associated && grid->HWPI == HWPI)
                dissociate(*grid);
        return 0;
    }
    const bool front = record.container == 1;
    std::map<int32_t, int32_t> targets;
    const size_t count = payload->locations.size();
    const bool keys = payload->findLocation(0) != nullptr && (count < 2 || payload->findLocation(1) != nullptr) &&
                      (count < 3 || payload->findLocation(2) != nullptr);
    if (keys && count == 1)
        targets = {{0, front ? 1 : 3}};
    else if (keys && count == 2 && front)
        targets = {{0, 1}, {1, 3}};
    else if (keys && count == 3 && front)
        targets = {{0, 1}, {1, 2}, {2, 3}};
    else
        return RE_INVALID_CONTAINER_LOCATIONS;
    for (const auto& [index, container] : targets)
    {
        findGrid(record.drawer, container, grid);
        if (grid->associated && (grid->HWPI != HWPI || grid->locationIndex != index))
            return RE_USRACCGRID_LOC_ALREADYASSOC;
    }
    // A plate that cannot be adopted leaves the grid without it; the other grids are mapped all the same.
    int32_t failed = 0;
    for (const auto& [index, container] : targets)
    {
        findGrid(record.drawer, container, grid);
        HwPayloadLocation& location = *payload->findLocation(index);
        grid->associated = true;
        grid->HWPI = HWPI;
        grid->locationIndex = index;
        location.userName = grid->name;
        grid->loadingLocation = location.loadingLocation;
        if (!location.loadingLocation)
        {
            grid->stamp.takeIfNewer(location.stamp);
            queuedUpdateCalibJob_QueryCalibrationForLocation(grid->drawer, grid->container, location, *payload,
                                                             location.stamp);
        }
        else if (const int32_t adopted = adoptLocationPlate(*grid, location, *payload); adopted != 0)
            failed = failed != 0 ? failed : adopted;
        takeStamps(*grid);
    }
    return failed;
}
