#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class FractionCollectionRack;

// One tray of the bed: its racks by number and the highest rack number a search walks to. Owned by the
// position table.
class FractionCollectionTray
{
public:
    FractionCollectionTray(int32_t tray, int32_t maxRack);
    ~FractionCollectionTray();

    // An empty rack, replacing one of the same number.
    FractionCollectionRack* addRack(int32_t rack);
    void removeRack(int32_t rack);
    // 0 or negative numbers find nothing.
    FractionCollectionRack* findRack(int32_t rack) const;
    FractionCollectionRack* firstRack() const;
    FractionCollectionRack* lastRack() const;
    // After rack (or, for a rack that is not there, the first among rack + 1 … maxRack).
    FractionCollectionRack* nextRack(int32_t rack) const;
    // Before rack (or, for a rack that is not there, the first among rack − 1 … 1).
    FractionCollectionRack* previousRack(int32_t rack) const;
    // "tray #" tray, then the texts of the racks.
    std::string toString() const;

    const int32_t tray;
    const int32_t maxRack;
    const std::map<int32_t, std::unique_ptr<FractionCollectionRack>>& getRacks() const { return racks; }

private:
    FractionCollectionRack* rackAt(int32_t rack) const;

    std::map<int32_t, std::unique_ptr<FractionCollectionRack>> racks;
};
