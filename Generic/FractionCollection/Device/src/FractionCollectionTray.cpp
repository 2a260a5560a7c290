/*
 * Owns the racks of one tray in a map ordered by rack number and gives out raw pointers to them,
 * null when there is no such rack. Stepping to a neighbour also works from a number without a
 * rack. Pointers hold until the rack is removed or added anew.
 */
#include "FractionCollectionTray.h"

#include "FractionCollectionRack.h"

FractionCollectionTray::FractionCollectionTray(int32_t trayNumber, int32_t highestRack)
    : tray(trayNumber), maxRack(highestRack)
{
}

FractionCollectionTray::~FractionCollectionTray() = default;

FractionCollectionRack* FractionCollectionTray::addRack(int32_t rack)
{
    // Adding a number that is already present replaces the old rack and destroys it together with
    // its units.
    auto& slot = racks[rack];
    slot = std::make_unique<FractionCollectionRack>(tray, rack);
    return slot.get();
}

void FractionCollectionTray::removeRack(int32_t rack)
{
    racks.erase(rack);
}

FractionCollectionRack* FractionCollectionTray::rackAt(int32_t rack) const
{
    auto found = racks.find(rack);
    return found != racks.end() ? found->second.get() : nullptr;
}

FractionCollectionRack* FractionCollectionTray::findRack(int32_t rack) const
{
    // Zero and negative numbers are refused here even if the map holds such a rack; rackAt() has
    // no such limit.
    return rack > 0 ? rackAt(rack) : nullptr;
}

FractionCollectionRack* FractionCollectionTray::firstRack() const
{
    return racks.empty() ? nullptr : racks.begin()->second.get();
}

FractionCollectionRack* FractionCollectionTray::lastRack() const
{
    return racks.empty() ? nullptr : racks.rbegin()->second.get();
}

FractionCollectionRack* FractionCollectionTray::nextRack(int32_t rack) const
{
    auto found = racks.find(rack);
    if (found != racks.end())
        return ++found != racks.end() ? found->second.get() : nullptr;
    // The given rack is absent, so the numbers above it are tried up to maxRack: with racks 1 and
    // 4 and maxRack 4, nextRack(2) gives rack 4.
    for (int32_t number = rack + 1; number <= maxRack; ++number)
        if (FractionCollectionRack* next = rackAt(number))
            return next;
    return nullptr;
}

FractionCollectionRack* FractionCollectionTray::previousRack(int32_t rack) const
{
    auto found = racks.find(rack);
    if (found != racks.end())
        return found != racks.begin() ? (--found)->second.get() : nullptr;
    // The downward search stops at 1, so from an absent rack it does not find number 0 or below.
    for (int32_t number = rack - 1; number >= 1; --number)
        if (FractionCollectionRack* previous = rackAt(number))
            return previous;
    return nullptr;
}

std::string FractionCollectionTray::toString() const
{
    std::string text = "tray #" + std::to_string(tray) + "\n";
    for (const auto& entry : racks)
        text += entry.second->toString();
    return text;
}
