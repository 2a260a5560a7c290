#include "HwPayloadLocation.h"

#include "PlateLocation.h"

#include <algorithm>

HwPayloadLocation::HwPayloadLocation(const std::string& payloadName, int32_t index, const RackLocation& definition,
                                     const HwLocationFrame& frame)
    : index(index), definition(definition), name(payloadName + "_L" + std::to_string(index)),
      loadingLocation(definition.isPlateLoadingLocation()), stamp(ChangeId::fresh())
{
    if (!definition.isPlateLocation())
        return;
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
    return plate != nullptr ? "P[Built-in]" : "P[n/a]";
}

double HwPayloadLocation::smallestDiameter() const
{
    double smallest = 100.0;
    for (const auto& [index, unit] : units)
        smallest = std::min({smallest, unit->grid.diameter.x, unit->grid.diameter.y});
    return smallest;
}
