/*
 * Builds signals that describe additions to and removals from the bed configuration and keeps them
 * in order until they are sent or dropped. The add and remove methods all end in push, which
 * appends to one queue. Both sendTo and drop empty that queue and return one text line per signal,
 * oldest first; only sendTo passes the signals on to a process. A SignalHandle owns each signal
 * until sendTo releases it.
 */
#include "FcPositionQueue.h"

#include "BedUnit.h"
#include "FractionBedConfigurationSig.h"
#include "ODF_PlateGrid.h"

#include <sstream>

namespace
{
// Bits 16..23 of a built-in rack's grid type and the collector's use of them.
constexpr std::pair<int32_t, int32_t> functionalUsages[] = {{0x01, 11}, {0x02, 12}, {0x05, 13}, {0x06, 14}, {0x07, 15}};

// A removal names no unit.
SignalHandle<FractionBedConfigurationSig> Removal(int32_t kind, int32_t T, int32_t R)
{
    ODF_PlateGrid none;
    none.grid_idx = 0;
    return SignalHandle<FractionBedConfigurationSig>(new FractionBedConfigurationSig(kind, none, "", T, R, 0));
}

bool IsAddition(int32_t kind)
{
    // Every kind not listed here counts as a removal in text(), including a kind the class does
    // not know.
    return kind == FcPositionQueue::KIND_ADD_DRAWER || kind == FcPositionQueue::KIND_ADD_CONTAINER ||
           kind == FcPositionQueue::KIND_ADD_UNIT;
}
}  // namespace

FcPositionQueue::FcPositionQueue() = default;

FcPositionQueue::~FcPositionQueue() = default;

int32_t FcPositionQueue::positionUsage(int32_t T, int32_t gridType)
{
    // A T of 1 to 3 decides the usage alone, whatever the grid type holds. Otherwise bits 16..23
    // are looked up: grid type 0x00050000 yields 0x05 and so usage 13, and a value missing from
    // the table yields 0.
    if (T >= 1 && T <= 3)
        return 1;
    const int32_t functional = (gridType >> 16) & 0xFF;
    for (const auto& [bits, usage] : functionalUsages)
        if (bits == functional)
            return usage;
    return 0;
}

void FcPositionQueue::addUnit(int32_t T, int32_t R, const BedUnit& unit, int32_t usage)
{
    SignalHandle<FractionBedConfigurationSig> signal(
        new FractionBedConfigurationSig(KIND_ADD_UNIT, unit.grid, unit.name, T, R, usage));
    const ODF_PlateGrid& grid = unit.grid;
    // The 64-bit counters can step past a last row or column of INT32_MAX, where a 32-bit counter
    // would overflow. Cells without a vessel are skipped, so no volume is set for them.
    for (int64_t row = grid.FirstRow(); row <= grid.LastRow(); ++row)
        for (int64_t column = grid.FirstColumn(); column <= grid.LastColumn(); ++column)
            if (const VesselContent* vessel = unit.vessel(static_cast<int32_t>(row), static_cast<int32_t>(column)))
                (void)signal->setVolumeAt(static_cast<int32_t>(row), static_cast<int32_t>(column), vessel->volume_ul);
    push(std::move(signal));
}

void FcPositionQueue::addUnit(int32_t T, int32_t R, const std::string& name, const ODF_PlateGrid& grid, int32_t usage)
{
    push(SignalHandle<FractionBedConfigurationSig>(new FractionBedConfigurationSig(KIND_ADD_UNIT, grid, name, T, R, usage)));
}

void FcPositionQueue::removeDrawer(int32_t T)
{
    push(Removal(KIND_REMOVE_DRAWER, T, 0));
}

void FcPositionQueue::removeContainer(int32_t T, int32_t R)
{
    push(Removal(KIND_REMOVE_CONTAINER, T, R));
}

void FcPositionQueue::push(SignalHandle<FractionBedConfigurationSig> signal)
{
    queue.push_back(std::move(signal));
}

std::vector<std::string> FcPositionQueue::sendTo(int32_t pid)
{
    std::vector<std::string> texts;
    while (!queue.empty())
    {
        // The handle is moved out first because pop_front destroys the queue element.
        SignalHandle<FractionBedConfigurationSig> signal = std::move(queue.front());
        queue.pop_front();
        // The text has to be made before release, since the handle no longer gives access to the
        // signal afterwards.
        texts.push_back(text(*signal));
        signal.release()->Send(pid);
    }
    return texts;
}

std::vector<std::string> FcPositionQueue::drop()
{
    std::vector<std::string> texts;
    for (const auto& signal : queue)
        texts.push_back(text(*signal));
    queue.clear();
    return texts;
}

std::string FcPositionQueue::text(const FractionBedConfigurationSig& signal)
{
    int32_t kind = 0;
    int32_t T = 0;
    int32_t R = 0;
    int32_t U = 0;
    signal.getConfig(kind, T, R, U);
    std::ostringstream line;
    line << (IsAddition(kind) ? "add" : "del") << ",";
    switch (kind)
    {
    case KIND_REMOVE_CONTAINER:
    case KIND_ADD_CONTAINER: line << "cont"; break;
    case KIND_REMOVE_UNIT:
    case KIND_ADD_UNIT: line << "unit"; break;
    // Both drawer kinds end here, and so does an unknown kind, which therefore reads "del,draw".
    default: line << "draw"; break;
    }
    line << ",T=" << T << ",R=" << R << ",U=" << U;
    // Grid details follow only for additions, because a removal carries an empty grid.
    if (IsAddition(kind))
        line << ",PUA=" << signal.usedAs << ",GT=" << signal.grid.grid_type << ",NR=" << signal.grid.grid_num_points.y
             << ",NC=" << signal.grid.grid_num_points.x << ",V=" << signal.grid.volume;
    return line.str();
}
