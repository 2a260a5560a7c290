#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FractionCollectionHWIFSig.h"
#include "ODF_PlateGrid.h"

// A bed configuration of the hardware side for the fraction collection: what changed on the bed, the
// geometry of one collection unit (the grid, whose index is the unit number), its tray and rack, the use
// of its positions and their fill volumes (µl, one per grid position). The empty form answers a request
// id. Only the thread that holds it touches it.
class FractionBedConfigurationSig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionBedConfigurationSig)

public:
    // The empty form.
    explicit FractionBedConfigurationSig(int32_t requestId);
    // A unit's configuration; the volumes are sized to the grid's positions, all 0.
    FractionBedConfigurationSig(int32_t changeKind, const ODF_PlateGrid& grid, const std::string& name, int32_t tray,
                                int32_t rack, int32_t usedAs);
    ~FractionBedConfigurationSig() override;

    void getConfig(int32_t& changeKindOut, int32_t& trayOut, int32_t& rackOut, int32_t& unitOut) const;
    // The position's index in volumes; -1 when the grid has no such position.
    int32_t indexOf(int32_t row, int32_t column) const;
    // 0.0 for a position the grid does not have.
    double volumeAt(int32_t row, int32_t column) const;
    // The index the volume went to; -1 (nothing stored) for a position the grid does not have.
    int32_t setVolumeAt(int32_t row, int32_t column, double volume);

    int32_t changeKind = 0;
    ODF_PlateGrid grid;
    std::string name;
    int32_t tray = 0;
    int32_t rack = 0;
    int32_t usedAs = 0;
    std::vector<double> volumes;
    int32_t requestId = -1;
};
