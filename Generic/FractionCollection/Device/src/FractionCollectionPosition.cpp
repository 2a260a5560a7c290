#include "FractionCollectionPosition.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Trace.h"

namespace
{
TraceScope& positionScope = FractionCollectionPosition::traceScope();
}  // namespace

TraceScope& FractionCollectionPosition::traceScope()
{
    static TraceScope scope("FractionCollectionPosition");
    return scope;
}

FractionCollectionPosition::FractionCollectionPosition(int32_t tray, int32_t rack, int32_t unit, int32_t row,
                                                       int32_t column, int32_t use)
    : usedAs(use)
{
    location.Set(tray, rack, unit, row, column);
}

int32_t FractionCollectionPosition::setCurrentFillVolume(double volume)
{
    if (!collectsLiquid())
    {
        currentFillVolume = 0.0;
        isEmpty = true;
        TRACE_STREAM(positionScope, 1, "NOT ALLOWED setCurrentFillVolume(): " << toString());
        return 0;
    }
    currentFillVolume = volume;
    isEmpty = false;
    TRACE_STREAM(positionScope, 2, "setCurrentFillVolume(): " << toString());
    return 0;
}

int32_t FractionCollectionPosition::addToCurrentFillVolume(double volume)
{
    TRACE_STREAM(positionScope, 2,
                 "addToCurrentFillVolume(): curr " << TraceFormat("%.3f", currentFillVolume) << "ul, add "
                                                   << TraceFormat("%.3f", volume) << "ul");
    return setCurrentFillVolume(currentFillVolume + volume);
}

int32_t FractionCollectionPosition::zeroVolume()
{
    if (!collectsLiquid())
    {
        TRACE_STREAM(positionScope, 1, "FractionCollectionPosition::zeroVolume(): invalidPosition " << toString());
        return 9;
    }
    currentFillVolume = 0.0;
    isEmpty = true;
    return 0;
}

void FractionCollectionPosition::reset()
{
    *this = FractionCollectionPosition();
}

int32_t FractionCollectionPosition::setFromValues(const int32_t* values, int32_t count)
{
    reset();
    int32_t parts[5] = {0, 0, 0, 0, 0};
    // Row and column come together or not at all.
    const int32_t taken = count >= 5 ? 5 : std::min(count, 3);
    std::copy(values, values + std::max(taken, 0), parts);
    location.SetRowColOrIndex(parts[0], parts[1], parts[2], parts[3], parts[4]);
    const int64_t composite = int64_t{parts[0]} * 100000000 + int64_t{parts[1]} * 1000000 +
                              int64_t{parts[2]} * 10000 + int64_t{parts[3]} * 100 + parts[4];
    return static_cast<int32_t>(std::clamp<int64_t>(composite, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool FractionCollectionPosition::isSameUnit(const FractionCollectionPosition& other) const
{
    return location.tray == other.location.tray && location.rack == other.location.rack &&
           location.plate.unit == other.location.plate.unit;
}

bool FractionCollectionPosition::isNeighbour(const FractionCollectionPosition& other) const
{
    if (!isSameUnit(other) || location.plate.indexAddressed || location.globalIndexAddress)
        return false;
    const ODF_PlateAddress& mine = location.plate;
    const ODF_PlateAddress& theirs = other.location.plate;
    return (mine.row == theirs.row && std::abs(mine.column - theirs.column) <= 1) ||
           (mine.column == theirs.column && std::abs(mine.row - theirs.row) <= 1);
}

std::string FractionCollectionPosition::useName(int32_t use)
{
    switch (use)
    {
    case INVALID_POS: return "INVALID_POS";
    case NORMAL_POS: return "NORMAL_POS";
    case RECOVERY_POS: return "RECOVERY_POS";
    case HOME_POS: return "HOME_POS";
    case WASTE_POS: return "WASTE_POS";
    case RINSE_POS: return "RINSE_POS";
    case DELAY_SENSOR_POS: return "DELAY_SENSOR_POS";
    case FCVALVE_MAINTENANCE_POS: return "FCVALVE_MAINTENANCE_POS";
    case PARK_POS: return "PARK_POS";
    default: return "USE_UNKNOWN";
    }
}

std::string FractionCollectionPosition::toString() const
{
    if (usedAs == INVALID_POS)
        return "INVALID_POS";
    return location.ToString() + ", CurrentFillVolume: " + TraceFormat("%.3f", currentFillVolume) + "ul, used as " +
           useName(usedAs);
}
