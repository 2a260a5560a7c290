#pragma once

#include "SignalHandle.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class BedUnit;
class FractionBedConfigurationSig;
class ODF_PlateGrid;

// The bed changes the fraction collector has still to learn, in the order they happened: units it may
// use, with their fill volumes, and drawers or containers whose positions are gone. The bed
// configuration manager fills it while the bed changes and sends it at the end of the job. Used on the
// manager's thread.
class FcPositionQueue
{
public:
    static constexpr int32_t KIND_LIMITS = 1;
    static constexpr int32_t KIND_REMOVE_DRAWER = 10;
    static constexpr int32_t KIND_REMOVE_CONTAINER = 11;
    static constexpr int32_t KIND_REMOVE_UNIT = 12;
    static constexpr int32_t KIND_ADD_DRAWER = 13;
    static constexpr int32_t KIND_ADD_CONTAINER = 14;
    static constexpr int32_t KIND_ADD_UNIT = 15;

    FcPositionQueue();
    ~FcPositionQueue();
    FcPositionQueue(const FcPositionQueue&) = delete;
    FcPositionQueue& operator=(const FcPositionQueue&) = delete;

    // How the collector may use the positions of a unit: 1 at a user grid (T 1 to 3); on the wash port
    // (T 0) and the virtual positions (T -1) by the grid type's bits 16..23, 0 for none.
    static int32_t positionUsage(int32_t T, int32_t gridType);
    // Queues the unit with the current volume of each of its vessels.
    void addUnit(int32_t T, int32_t R, const BedUnit& unit, int32_t usage);
    // Queues a unit without vessels of the bed: all volumes 0.
    void addUnit(int32_t T, int32_t R, const std::string& name, const ODF_PlateGrid& grid, int32_t usage);
    void removeDrawer(int32_t T);
    void removeContainer(int32_t T, int32_t R);

    bool empty() const { return queue.empty(); }
    // Sends every queued signal in order to pid and empties the queue; the signals' texts in that order.
    std::vector<std::string> sendTo(int32_t pid);
    // Drops what is queued; the texts of what was dropped.
    std::vector<std::string> drop();

    // "add" or "del", the scope, the TRURC and for an addition the unit's use, grid type, rows, columns
    // and nominal volume: "add,unit,T=1,R=1,U=1,PUA=1,GT=3,NR=3,NC=6,V=55000".
    static std::string text(const FractionBedConfigurationSig& signal);

private:
    void push(SignalHandle<FractionBedConfigurationSig> signal);

    std::list<SignalHandle<FractionBedConfigurationSig>> queue;
};
