// Plates on the user grids: the plate a user assigns to a grid is applied to the plate-loading location
// mapped to it, a location that comes with a plate of its own lends it to its grid, and the assignments
// survive a restart in the grids' registry entries.
#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_Cmd.h"
#include "BedConfigResult.h"
#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CAVariant.h"
#include "HwPayloadContainer.h"
#include "ODF_LocalObjectContainer.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ObjectDefinitionFactory.h"
#include "Trace.h"

namespace
{
// The volume that keeps the plates users brought along.
constexpr const char* USER_VOLUME = "user";

std::string PlateKey(const ODFObject_Plate& plate)
{
    return plate.identity().GetNameKey();
}

// A copy of the plate into the user volume; nothing waits for the object device.
void KeepInUserVolume(const ODFObject_Plate& plate)
{
    ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_ObjectDefinition(USER_VOLUME, plate, false));
}
}  // namespace

// Brings the mapped location in line with the grid's assignment, which the caller has already
// changed together with assignmentStamp. The shadow fields hold what was last put on the location.
// An assigned plate goes onto a bare location, or replaces the present one when key or rotation
// differs from the shadow. With none assigned, a present plate comes off.
int32_t DeviceBedConfigMgr::applyAssignment(UserAccessGrid& grid)
{
    // Without a mapped loading location there is nothing to put the plate on, so the assignment is
    // just remembered under its stamp and the call succeeds.
    if (!grid.associated || !grid.loadingLocation)
    {
        grid.stamp.takeIfNewer(grid.assignmentStamp);
        takeStamps(grid);
        return 0;
    }
    HwPayloadLocation* location = nullptr;
    if (const int32_t result = resolveLocation(grid.drawer, grid.container, location); result != 0)
        return result;
    // resolveLocation has already looked up this payload through the grid's HWPI and failed if
    // there was none, which is why the lambda dereferences it without a check.
    HwPayloadContainer* payload = nullptr;
    findPayload(grid.HWPI, payload);
    const ODFObject_Plate* assigned = grid.assignedPlate();
    // The location's stamp is read after applyPlate, so the grid and the calibration query carry
    // the stamp the location has with the plate on it. That stamp later decides whether the
    // query's reply still counts.
    const auto apply = [&] {
        location->applyPlate(*assigned, grid.rotation, grid.assignmentStamp);
        grid.shadowKey = grid.assignedKey;
        grid.shadowRotation = grid.rotation;
        grid.stamp.takeIfNewer(location->stamp);
        queuedUpdateCalibJob_QueryCalibrationForLocation(grid.drawer, grid.container, *location, *payload,
                                                         location->stamp);
    };
    if (assigned != nullptr && location->plate == nullptr)
        apply();
    else if (assigned != nullptr)
    {
        // With shadow key "A" at rotation 2, assigning "A" at rotation 4 takes the plate off and
        // puts it on again. Assigning "A" at 2 touches neither the location nor its calibration.
        if (grid.assignedKey != grid.shadowKey || grid.rotation != grid.shadowRotation)
        {
            location->takeOffPlate(grid.assignmentStamp);
            queuedUpdateFCPositionStore_RemoveLocation(grid.drawer, grid.container);
            apply();
        }
        else
            grid.stamp.takeIfNewer(grid.assignmentStamp);
    }
    else if (location->plate != nullptr)
    {
        location->takeOffPlate(grid.assignmentStamp);
        queuedUpdateFCPositionStore_RemoveLocation(grid.drawer, grid.container);
        // Nothing is applied any more.
        grid.shadowKey.clear();
        // An empty key with rotation 2 is also what jobSetPlate stores for a grid without a plate.
        grid.shadowRotation = 2;
        grid.stamp.takeIfNewer(location->stamp);
    }
    grid.mismatch = false;
    takeStamps(grid);
    return 0;
}

// Settles which plate counts when a payload arrives with its location. With a plate on both sides
// the location keeps its own and the grid records a mismatch; with one side bare, the other side's
// plate fills it. Two bare sides return early, without a stamp or a calibration query.
int32_t DeviceBedConfigMgr::adoptLocationPlate(UserAccessGrid& grid, HwPayloadLocation& location,
                                               const HwPayloadContainer& payload)
{
    const ODFObject_Plate* assigned = grid.assignedPlate();
    if (assigned == nullptr && location.plate == nullptr)
        return 0;
    if (assigned != nullptr && location.plate != nullptr)
    {
        // The shadow takes the plate that is really there, not the assigned one. With "A" assigned
        // and "B" on the location, mismatch becomes true, and a later applyAssignment sees the
        // difference and swaps the plates.
        grid.shadowKey = PlateKey(*location.plate);
        grid.shadowRotation = location.rotation;
        KeepInUserVolume(*location.plate);
        location.stamp.renew();
        grid.mismatch = grid.assignedKey != grid.shadowKey || grid.rotation != grid.shadowRotation;
    }
    else if (assigned != nullptr)
    {
        location.applyPlate(*assigned, grid.rotation, grid.assignmentStamp);
        grid.shadowKey = grid.assignedKey;
        grid.shadowRotation = grid.rotation;
        grid.mismatch = false;
    }
    else
    {
        const std::string key = PlateKey(*location.plate);
        KeepInUserVolume(*location.plate);
        // On failure the grid keeps its keys and rotation, and no calibration query is queued.
        if (!ObjectDefinitionFactory::IsServed() ||
            grid.plateContainer->GetNewObject(USER_VOLUME, key, false) != ODF_LocalObjectContainer::RESULT_SUCCESS)
            return RE_ODF_DEF_FAILURE;
        grid.assignedKey = grid.shadowKey = grid.plateContainer->GetObjectIdentity().GetNameKey();
        grid.rotation = grid.shadowRotation = location.rotation;
        grid.mismatch = false;
    }
    grid.stamp.takeIfNewer(location.stamp);
    queuedUpdateCalibJob_QueryCalibrationForLocation(grid.drawer, grid.container, location, payload, location.stamp);
    return 0;
}

// Assigns the plate named by AI to a grid, or clears the assignment when AI is empty. Container,
// rotation entry, key and stamp are updated first, then applyAssignment carries the change to the
// location.
int32_t DeviceBedConfigMgr::jobSetPlate(BedConfigMgrAct_Cmd& action, bool& emits)
{
    int32_t T = 0;
    int32_t R = 0;
    int32_t U = 0;
    int32_t row = 0;
    int32_t column = 0;
    action.address.Get(T, R, U, row, column);
    TRACE_STREAM(traceScope(), 1, " " << action.address.ToString() << ": sbsplate='" << action.AI << "'");
    if (T < 1 || T > 3)
        return RE_INVALID_DRAWER;
    UserAccessGrid* grid = nullptr;
    if (const int32_t result = findGrid(T, R, grid); result != 0)
        return result;
    // The rotation is checked even when the call just clears the plate.
    if (action.PI1 != 2 && action.PI1 != 4)
        return RE_INVALID_ROTATION;
    // From here on the grid changes: what the change queued is sent whatever the result.
    emits = true;
    ODF_LocalObjectContainer& container = *grid->plateContainer;
    bool loaded = false;
    if (!action.AI.empty())
    {
        // An unserved factory counts as a plate not found. The grid is then cleared, its rotation
        // goes to 2, applyAssignment takes the old plate off, and the call still returns
        // RE_ODF_LOAD_FAILURE.
        const int32_t load = ObjectDefinitionFactory::IsServed() ? container.GetNewObject("", action.AI, false)
                                                                 : ODF_LocalObjectContainer::RESULT_NOT_FOUND;
        loaded = load == ODF_LocalObjectContainer::RESULT_SUCCESS && grid->assignedPlate() != nullptr;
        // A plate the registry cannot take leaves the grid's assignment as it was.
        if (load == ODF_LocalObjectContainer::RESULT_NOT_STORED || (!loaded && !container.ClearObject()))
            return RE_REGISTRY_WRITE_FAILED;
    }
    else if (!container.ClearObject())
        return RE_REGISTRY_WRITE_FAILED;
    // The grid takes the rotation its registry file holds.
    const int32_t rotation = loaded ? action.PI1 : 2;
    const bool rotationStored = CARegUpdateJob::Store(*grid->rotationEntry, CAVariant(static_cast<int>(rotation)));
    grid->assignedKey = loaded ? container.GetObjectIdentity().GetNameKey() : "";
    if (rotationStored)
        grid->rotation = rotation;
    // The stamp must be new before applyAssignment, which hands it to the location as the stamp of
    // this change.
    grid->assignmentStamp.renew();
    const int32_t applied = applyAssignment(*grid);
    if (!rotationStored)
        return RE_REGISTRY_WRITE_FAILED;
    return loaded || action.AI.empty() ? applied : RE_ODF_LOAD_FAILURE;
}

// Restores the assignments into the grids without touching the locations or the shadow fields. The
// stamp is renewed for a grid without a plate too.
void DeviceBedConfigMgr::loadPlateAssignments()
{
    const bool served = ObjectDefinitionFactory::IsServed();
    for (UserAccessGrid& grid : grids)
    {
        if (served)
            grid.plateContainer->InitHW_LoadFromRegistry();
        if (grid.plateContainer->GetLocalObject() != nullptr)
            grid.assignedKey = grid.plateContainer->GetObjectIdentity().GetNameKey();
        // A rotation the registry file should not hold is the default.
        const int32_t rotation = grid.rotationEntry->Get().GetInt();
        grid.rotation = rotation == 2 || rotation == 4 ? rotation : 2;
        grid.assignmentStamp.renew();
    }
}
