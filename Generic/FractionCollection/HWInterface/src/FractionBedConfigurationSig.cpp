/*
 * Implements the bed-configuration signal as plain data plus access to fill volumes by row and
 * column. The unit constructor copies the grid and sizes the volumes from it, and volumeAt and
 * setVolumeAt both go through indexOf, so reads and writes agree on the slot.
 */
#include "FractionBedConfigurationSig.h"

#include "SignalType.h"

#include <algorithm>

TYPED_OBJECT_DEFINE(FractionBedConfigurationSig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL,
                    "FractionBedConfigurationSig")

FractionBedConfigurationSig::FractionBedConfigurationSig(int32_t requestId)
    : FractionCollectionHWIFSig(FC_CONFIGURATION_SIG), requestId(requestId)
{
}

// A negative address count is raised to 0 before the cast, since as size_t it would become a huge
// vector size.
FractionBedConfigurationSig::FractionBedConfigurationSig(int32_t changeKind, const ODF_PlateGrid& grid,
                                                         const std::string& name, int32_t tray, int32_t rack,
                                                         int32_t usedAs)
    : FractionCollectionHWIFSig(FC_CONFIGURATION_SIG), changeKind(changeKind), grid(grid), name(name), tray(tray),
      rack(rack), usedAs(usedAs),
      volumes(static_cast<size_t>(std::max<int64_t>(0, grid.IdxAddressCount())), 0.0)
{
}

FractionBedConfigurationSig::~FractionBedConfigurationSig() = default;

void FractionBedConfigurationSig::getConfig(int32_t& changeKindOut, int32_t& trayOut, int32_t& rackOut,
                                            int32_t& unitOut) const
{
    changeKindOut = changeKind;
    trayOut = tray;
    rackOut = rack;
    unitOut = grid.grid_idx;
}

int32_t FractionBedConfigurationSig::indexOf(int32_t row, int32_t column) const
{
    int32_t indexAddress = 0;
    if (!grid.ConvertRowColToIdxAddress(row, column, indexAddress))
        return -1;
    // Index addresses start at the grid's own first index, the vector at 0: with a start of 1,
    // address 5 gives slot 4.
    return indexAddress - grid.idxaddress_start_idx;
}

double FractionBedConfigurationSig::volumeAt(int32_t row, int32_t column) const
{
    const int32_t index = indexOf(row, column);
    return index >= 0 && static_cast<size_t>(index) < volumes.size() ? volumes[static_cast<size_t>(index)] : 0.0;
}

int32_t FractionBedConfigurationSig::setVolumeAt(int32_t row, int32_t column, double volume)
{
    const int32_t index = indexOf(row, column);
    // The size is tested as well, because the empty form holds no volumes whatever its grid
    // answers.
    if (index < 0 || static_cast<size_t>(index) >= volumes.size())
        return -1;
    volumes[static_cast<size_t>(index)] = volume;
    return index;
}
