#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "FractionCollectionPosition.h"

class FractionBedConfigurationSig;
class FractionCollectionRack;
class FractionCollectionTray;
class FractionCollectionUnit;

// The position table of a fraction-collection device: its trays, racks, collection units and their
// positions with the seven special positions (home, waste, rinse, delay sensor, valve maintenance, park
// and one more). Built and changed only by the hardware side's bed configurations. Used on the thread
// of its device's process.
class FractionCollectionPositions
{
public:
    // The search selectors of the three levels.
    static constexpr int32_t FIND = 0;
    static constexpr int32_t FIRST = 1;
    static constexpr int32_t LAST = 2;
    static constexpr int32_t NEXT = 3;
    static constexpr int32_t PREVIOUS = 4;
    static constexpr int32_t HOME_TRIGGER = 449;

    FractionCollectionPositions();
    ~FractionCollectionPositions();
    FractionCollectionPositions(const FractionCollectionPositions&) = delete;
    FractionCollectionPositions& operator=(const FractionCollectionPositions&) = delete;

    void processTrayConfigurationChanged(const FractionBedConfigurationSig& message);

    FractionCollectionTray* findTray(int32_t tray) const;
    // The first tray numbered above 0.
    FractionCollectionTray* firstTray() const;
    FractionCollectionTray* lastTray() const;
    FractionCollectionTray* nextTray(int32_t tray) const;
    FractionCollectionTray* previousTray(int32_t tray) const;
    FractionCollectionTray* selectTray(int32_t selector, int32_t tray) const;
    FractionCollectionRack* selectRack(int32_t selector, const FractionCollectionTray& tray, int32_t rack) const;
    FractionCollectionUnit* selectUnit(int32_t selector, const FractionCollectionRack& rack, int32_t unit) const;
    // The tray exactly, the rack found, the unit by the selector.
    FractionCollectionUnit* findUnit(int32_t selector, int32_t tray, int32_t rack, int32_t unit) const;
    // In the unit found exactly: FIND the position at row and column, FIRST or LAST of the unit.
    FractionCollectionPosition* getPosition(int32_t selector, int32_t tray, int32_t rack, int32_t unit, int32_t row,
                                            int32_t column) const;
    FractionCollectionPosition* getInstalledPosition(int32_t tray, int32_t rack, int32_t unit, int32_t row,
                                                     int32_t column) const;
    // 1 resolved into its unit, 0 in no unit's range, 2 not a global index.
    int32_t doesIdxGlobalAddressExist(const std::string& callerName, FractionCollectionPosition& position) const;
    // Whether the location names an installed position; with writeBack the installed position's copy
    // replaces the caller's.
    bool resolveLocation(const std::string& callerName, FractionCollectionPosition& position, bool writeBack) const;

    int32_t zeroAllVolumes();
    int32_t zeroTrayVolumes(int32_t tray);
    int32_t zeroRackVolumes(int32_t tray, int32_t rack);
    int32_t zeroUnitVolumes(int32_t tray, int32_t rack, int32_t unit);
    int32_t zeroPositionVolume(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column);

    // The special position of a use 11 to 17.
    const FractionCollectionPosition& specialPosition(int32_t usedAs) const;
    int32_t getMaxTray() const { return maxTray; }
    int32_t getMaxRack() const { return maxRack; }
    // The texts of all trays in order.
    std::string toString() const;

private:
    FractionCollectionTray* addTray(int32_t tray);
    FractionCollectionTray* trayAt(int32_t tray) const;
    FractionCollectionTray* existingOrNewTray(int32_t tray);
    void addUnit(const FractionBedConfigurationSig& message);
    void updateSpecialPosition(const FractionBedConfigurationSig& message);

    int32_t maxTray = 1;
    int32_t maxRack = 1;
    std::map<int32_t, std::unique_ptr<FractionCollectionTray>> trays;
    FractionCollectionPosition specials[7];
};
