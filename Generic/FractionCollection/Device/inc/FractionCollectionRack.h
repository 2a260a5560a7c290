#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class FractionCollectionUnit;

// One rack of a tray: its collection units by unit number (the grid index). Owned by its tray.
class FractionCollectionRack
{
public:
    FractionCollectionRack(int32_t tray, int32_t rack);
    ~FractionCollectionRack();

    // Replaces a unit of the same number.
    FractionCollectionUnit* insertUnit(std::unique_ptr<FractionCollectionUnit> unit);
    void removeUnit(int32_t unit);
    // 0 or negative numbers find nothing.
    FractionCollectionUnit* findUnit(int32_t unit) const;
    FractionCollectionUnit* firstUnit() const;
    FractionCollectionUnit* lastUnit() const;
    // Unit unit must exist; the one after or before it.
    FractionCollectionUnit* nextUnit(int32_t unit) const;
    FractionCollectionUnit* previousUnit(int32_t unit) const;
    // "rack #" rack " on tray #" tray, then the texts of the units.
    std::string toString() const;

    const int32_t tray;
    const int32_t rack;
    const std::map<int32_t, std::unique_ptr<FractionCollectionUnit>>& getUnits() const { return units; }

private:
    std::map<int32_t, std::unique_ptr<FractionCollectionUnit>> units;
};
