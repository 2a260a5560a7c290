// The drawer and payload jobs: tag data becomes a payload at its drawer position with its rack object in
// the position's volume, a payload taken off goes into the shadow store and its object out of the volume,
// and the payload's locations are mapped to the user grids.
#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_ConfigPhysDrawer.h"
#include "BedConfigMgrAct_ConfigPhysPayLoad.h"
#include "BedConfigMgrAct_LockPhysDrawer.h"
#include "Assertion.h"
#include "BedConfigResult.h"
#include "HwPayloadContainer.h"
#include "OpSeqAction.h"
#include "ODFObject_PelkoRackBase.h"
#include "ODF_ObjectIdentity.h"
#include "ODF_Signal_DBDelete.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_ObjectQuery.h"
#include "ObjectDefinitionFactory.h"
#include "Trace.h"

#include <map>
#include <memory>

namespace
{
constexpr int32_t DOMAIN_BED_PAYLOAD = 2;

// The steps of a payload job: the first, the payload put back from the shadow store, the look-up of a new
// payload's rack object, the new payload, its removal, the user grids mapped with the updates sent, and
// the end; a sub-action started in a step returns in the step after it.
constexpr int32_t STEP_START = 0;
constexpr int32_t STEP_FROM_SHADOW = 20;
constexpr int32_t STEP_LOOKUP = 41;
constexpr int32_t STEP_NEW = 42;
constexpr int32_t STEP_REMOVE = 80;
constexpr int32_t STEP_USER_GRIDS = 120;
constexpr int32_t STEP_END = 200;
// The steps of a drawer job: its front position's payload job has returned, then its back position's.
constexpr int32_t STEP_FRONT_DONE = 1;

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

bool DeviceBedConfigMgr::jobConfigPhysDrawer(BedConfigMgrAct_ConfigPhysDrawer& action, uint32_t channel, int32_t& result)
{
    // Each position's job is a job of its own; its result does not make the drawer's.
    switch (getState(channel))
    {
    case STEP_START:
        if (action.D < 1 || action.D > 3)
        {
            result = RE_INVALID_DRAWER;
            return true;
        }
        if (drawerLocked[static_cast<size_t>(action.D - 1)])
        {
            result = RE_DRAWER_LOCKED;
            return true;
        }
        suppressEvents = true;
        executeSubAction(new BedConfigMgrAct_ConfigPhysPayLoad(action.front), channel);
        return false;
    case STEP_FRONT_DONE:
        executeSubAction(new BedConfigMgrAct_ConfigPhysPayLoad(action.back), channel);
        return false;
    default:
        suppressEvents = false;
        sendChangeEvents();
        result = 0;
        return true;
    }
}

bool DeviceBedConfigMgr::jobConfigPhysPayLoad(BedConfigMgrAct_ConfigPhysPayLoad& action, uint32_t channel,
                                              int32_t& result)
{
    const int32_t HWPI = action.HWPI;
    int32_t step = getState(channel);
    for (;;)
        switch (step)
        {
        case STEP_START:
            step = startPayload(action, result);
            break;
        case STEP_FROM_SHADOW:
            if (!takeFromShadow(action))
            {
                step = STEP_LOOKUP;
                break;
            }
            copyToVolume(HWPI, STEP_FROM_SHADOW, channel);
            return false;
        case STEP_LOOKUP:
            if (!lookUpRack(action, channel))
            {
                result = RE_ODF_LOAD_FAILURE;
                return true;
            }
            return false;
        case STEP_NEW:
            if (const int32_t created = createPayload(action, channel); created != 0)
            {
                result = created;
                return true;
            }
            copyToVolume(HWPI, STEP_NEW, channel);
            return false;
        case STEP_FROM_SHADOW + 1:
        case STEP_NEW + 1:
            result = getReturnedAction(channel)->getReply();
            if (result != 0)
                return true;
            TRACE_STREAM(traceScope(), 1, " ...copied ODF-object back to dbvol '" << ContainerTagDataBlock::tagNameOf(HWPI)
                                                                                  << "'...");
            dropOlderStates(action);
            TRACE_STREAM(traceScope(), 1, " ...create calib domains at HWPI=" << HWPI << "...");
            queuedUpdateCalibJob_CreatePayLoad(*payloads[Slot(HWPI)], DOMAIN_BED_PAYLOAD, action.block.getStamp());
            step = STEP_USER_GRIDS;
            break;
        case STEP_REMOVE:
            TRACE_STREAM(traceScope(), 1, " remove phys payload at HWPI=" << HWPI);
            if (payloads[Slot(HWPI)] == nullptr)
            {
                result = RE_HWPOS_EMPTY;
                return true;
            }
            TRACE_STREAM(traceScope(), 1, " ...remove from ODF...");
            removeFromVolume(HWPI, STEP_REMOVE, channel);
            return false;
        case STEP_REMOVE + 1:
            // The position leaves the bed whatever the object device answered; a failed removal of the
            // object is the job's result all the same, as the first error of a job always is.
            action.keepResult(getReturnedAction(channel)->getReply());
            action.keepResult(moveToShadow(HWPI));
            step = STEP_USER_GRIDS;
            break;
        case STEP_USER_GRIDS:
            TRACE_STREAM(traceScope(), 1, " ...updating user-access-grid for HWPI=" << HWPI << "...");
            action.keepResult(mapToUserGrids(HWPI));
            [[fallthrough]];
        case STEP_USER_GRIDS + 1:
        case STEP_USER_GRIDS + 2:
            if (!emitQueuedUpdates(step, STEP_USER_GRIDS, channel))
                return false;
            sendChangeEvents();
            result = action.keptResult();
            return true;
        case STEP_END:
            return true;
        default:
            PANIC("DeviceBedConfigMgr: payload job in an unknown step");
            result = OpSeqAction::RE_ABORTED;
            return true;
        }
}

int32_t DeviceBedConfigMgr::startPayload(BedConfigMgrAct_ConfigPhysPayLoad& action, int32_t& result)
{
    const int32_t HWPI = action.HWPI;
    HwLocation record;
    result = 0;
    if (HWPI < 1 || HWPI > 6 || !table.find(HWPI, record))
        result = RE_INVALID_HWPOSIDX;
    else if (action.query)
    {
        const std::unique_ptr<HwPayloadContainer>& slot = payloads[Slot(HWPI)];
        TRACE_STREAM(traceScope(), 1, " query phys payload at HWPI=" << HWPI << ":");
        if (slot == nullptr)
            result = RE_HWPOS_EMPTY;
        else
        {
            action.block.copyData(slot->tagData);
            action.identity = slot->identity;
        }
    }
    else if (drawerLocked[static_cast<size_t>(record.drawer - 1)])
        result = RE_DRAWER_LOCKED;
    else if (!lastTagStamps[Slot(HWPI)].takeIfNewer(action.block.getStamp()))
        result = RE_REDUNDANT_RFID_DATA;
    else if (!action.block.isPresent())
        return STEP_REMOVE;
    else if (action.block.getPN().empty() || action.block.getSN().empty())
        result = RE_INVALID_RFID_DATA;
    else
    {
        action.identity = PayloadIdentity::fromTag(action.block);
        TRACE_STREAM(traceScope(), 1, " configure phys payload with " << action.block.toString() << "\n  "
                                                                      << action.identity.toString());
        if (payloads[Slot(HWPI)] != nullptr)
            result = RE_HWPOS_NOTEMPTY;
        else
            return STEP_FROM_SHADOW;
    }
    return STEP_END;
}

bool DeviceBedConfigMgr::takeFromShadow(BedConfigMgrAct_ConfigPhysPayLoad& action)
{
    std::vector<std::unique_ptr<HwPayloadContainer>>& shadow = shadows[Slot(action.HWPI)];
    std::unique_ptr<HwPayloadContainer>& slot = payloads[Slot(action.HWPI)];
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
            return true;
        }
    return false;
}

bool DeviceBedConfigMgr::lookUpRack(BedConfigMgrAct_ConfigPhysPayLoad& action, uint32_t channel)
{
    TRACE_STREAM(traceScope(), 1,
                 " ...create new phys payload at HWPI=" << action.HWPI << "," << action.identity.toString() << "...");
    TRACE_STREAM(traceScope(), 1, " ...check default ODF-volumes...");
    // A block without an object device has no objects.
    if (!ObjectDefinitionFactory::IsServed())
        return false;
    setState(STEP_LOOKUP, channel);
    executeSubAction(new ODF_Signal_ObjectQuery("", action.identity.key, nullptr), channel);
    return true;
}

int32_t DeviceBedConfigMgr::createPayload(BedConfigMgrAct_ConfigPhysPayLoad& action, uint32_t channel)
{
    auto* found = signalCast<ODF_Signal_ObjectQuery>(getReturnedAction(channel));
    if (found == nullptr || found->getReply() != 0)
        return RE_ODF_LOAD_FAILURE;
    std::unique_ptr<ODFObject_TypeBase> object(found->TakeObject());
    if (dynamic_cast<ODFObject_PelkoRackBase*>(object.get()) == nullptr)
        return RE_ODF_LOAD_FAILURE;
    TRACE_STREAM(traceScope(), 1, " ...using default ODF-object=" << found->getResultIdentity().GetNameKey() << "...");
    std::unique_ptr<ODFObject_PelkoRackBase> rack(static_cast<ODFObject_PelkoRackBase*>(object.release()));
    return HwPayloadContainer::createOnBed(action.HWPI, action.block, action.identity, std::move(rack),
                                           payloads[Slot(action.HWPI)]);
}

void DeviceBedConfigMgr::copyToVolume(int32_t HWPI, int32_t step, uint32_t channel)
{
    setState(step, channel);
    executeSubAction(new ODF_Signal_ObjectDefinition(ContainerTagDataBlock::tagNameOf(HWPI), *payloads[Slot(HWPI)]->rack,
                                                     false),
                     channel);
}

void DeviceBedConfigMgr::removeFromVolume(int32_t HWPI, int32_t step, uint32_t channel)
{
    const ODF_ObjectIdentity object(ContainerTagDataBlock::tagNameOf(HWPI),
                                    payloads[Slot(HWPI)]->rack->identity().GetNameKey());
    setState(step, channel);
    executeSubAction(new ODF_Signal_DBDelete(object, 0, false), channel);
}

int32_t DeviceBedConfigMgr::moveToShadow(int32_t HWPI)
{
    std::unique_ptr<HwPayloadContainer>& slot = payloads[Slot(HWPI)];
    TRACE_STREAM(traceScope(), 1, " ...move phys payload to shadow store at HWPI=" << HWPI << "...");
    if (slot == nullptr)
        return RE_HWPOS_EMPTY;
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

void DeviceBedConfigMgr::dropOlderStates(BedConfigMgrAct_ConfigPhysPayLoad& action)
{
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
