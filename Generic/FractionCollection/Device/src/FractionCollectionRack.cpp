/*
 * Keeps the units of one rack in a map ordered by unit number, owning them and handing out raw
 * pointers that hold until the unit is removed or replaced. Stepping to a neighbour follows the
 * map, so gaps in the numbering are skipped. A null result means that there is no such unit.
 */
#include "FractionCollectionRack.h"

#include "FractionCollectionUnit.h"

FractionCollectionRack::FractionCollectionRack(int32_t trayNumber, int32_t rackNumber)
    : tray(trayNumber), rack(rackNumber)
{
}

FractionCollectionRack::~FractionCollectionRack() = default;

FractionCollectionUnit* FractionCollectionRack::insertUnit(std::unique_ptr<FractionCollectionUnit> unit)
{
    // The key comes from the unit itself, which therefore must not be null. A second unit with the
    // same number destroys the first, and pointers to that one go stale.
    auto& slot = units[unit->grid.grid_idx];
    slot = std::move(unit);
    return slot.get();
}

void FractionCollectionRack::removeUnit(int32_t unit)
{
    units.erase(unit);
}

FractionCollectionUnit* FractionCollectionRack::findUnit(int32_t unit) const
{
    if (unit <= 0)
        return nullptr;
    auto found = units.find(unit);
    return found != units.end() ? found->second.get() : nullptr;
}

FractionCollectionUnit* FractionCollectionRack::firstUnit() const
{
    return units.empty() ? nullptr : units.begin()->second.get();
}

FractionCollectionUnit* FractionCollectionRack::lastUnit() const
{
    return units.empty() ? nullptr : units.rbegin()->second.get();
}

FractionCollectionUnit* FractionCollectionRack::nextUnit(int32_t unit) const
{
    // The starting unit must exist: with units 1 and 3, nextUnit(1) gives 3 but nextUnit(2) gives
    // null.
    auto found = units.find(unit);
    if (found == units.end() || ++found == units.end())
        return nullptr;
    return found->second.get();
}

FractionCollectionUnit* FractionCollectionRack::previousUnit(int32_t unit) const
{
    auto found = units.find(unit);
    if (found == units.end() || found == units.begin())
        return nullptr;
    return (--found)->second.get();
}

std::string FractionCollectionRack::toString() const
{
    std::string text = "rack #" + std::to_string(rack) + " on tray #" + std::to_string(tray) + "\n";
    for (const auto& entry : units)
        text += entry.second->toString();
    return text;
}
