/*
 * Represents one location of a payload, which holds at most one plate and one BedUnit for each
 * grid of that plate. The plate is either built into the rack definition and set up by the
 * constructor, or a clone put on by applyPlate and removed by takeOffPlate. The plate pointer
 * serves both cases, but only appliedPlate owns what it points to.
 */
#include "HwPayloadLocation.h"

#include "BedConfigResult.h"
#include "PlateLocation.h"

#include <algorithm>

HwPayloadLocation::HwPayloadLocation(const std::string& payloadName, int32_t index, const RackLocation& definition,
                                     const HwLocationFrame& frame)
    : index(index), definition(definition), frame(frame), name(payloadName + "_L" + std::to_string(index)),
      loadingLocation(definition.isPlateLoadingLocation()), stamp(ChangeId::fresh())
{
    if (!definition.isPlateLocation())
        return;
    // The cast relies on the check above. The pointer leads into the definition passed in, which
    // must outlive this location.
    plate = &static_cast<const PlateLocation&>(definition).plate;
    for (int32_t gridIndex : plate->GetGridIndexes())
        units[gridIndex] = std::make_unique<BedUnit>(name, definition, *plate, rotation, *plate->GetGrid(gridIndex), frame);
}

BedUnit* HwPayloadLocation::findUnit(int32_t unit) const
{
    const auto found = units.find(unit);
    return found != units.end() ? found->second.get() : nullptr;
}

std::string HwPayloadLocation::plateText() const
{
    if (appliedPlate != nullptr)
        return "P[" + appliedPlate->identity().GetNameKey() + "]";
    return plate != nullptr ? "P[Built-in]" : "P[n/a]";
}

int32_t HwPayloadLocation::applyPlate(const ODFObject_Plate& given, int32_t plateRotation, const ChangeId& changeStamp)
{
    // All checks come before the first change, so a refused plate leaves the location as it was. A
    // built-in plate also counts as occupying it.
    if (!loadingLocation)
        return RE_LOCATION_NOTPLATELOADLOC;
    if (plate != nullptr)
        return RE_LOCATION_NOTEMPTY;
    if (plateRotation != 2 && plateRotation != 4)
        return RE_INVALID_ROTATION;
    // The location keeps its own clone, so the units do not depend on the lifetime of the caller's
    // plate.
    appliedPlate.reset(static_cast<ODFObject_Plate*>(given.Clone()));
    plate = appliedPlate.get();
    rotation = plateRotation;
    for (int32_t gridIndex : plate->GetGridIndexes())
        units[gridIndex] = std::make_unique<BedUnit>(name, definition, *plate, rotation, *plate->GetGrid(gridIndex), frame);
    stamp.takeIfNewer(changeStamp);
    return 0;
}

int32_t HwPayloadLocation::takeOffPlate(const ChangeId& changeStamp)
{
    if (!loadingLocation)
        return RE_LOCATION_NOTPLATELOADLOC;
    if (plate == nullptr)
        return RE_LOCATION_EMPTY;
    // The units were built from the plate and its grids, so they go before the plate is freed.
    units.clear();
    plate = nullptr;
    appliedPlate.reset();
    stamp.takeIfNewer(changeStamp);
    return 0;
}

double HwPayloadLocation::smallestDiameter() const
{
    // The start value is also the upper limit: diameters 8 and 6.5 give 6.5, while a location
    // without units gives 100.
    double smallest = 100.0;
    for (const auto& [index, unit] : units)
        smallest = std::min({smallest, unit->grid.diameter.x, unit->grid.diameter.y});
    return smallest;
}
