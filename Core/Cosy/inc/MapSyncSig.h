#pragma once

#include <cstdint>

#include "SigBase.h"

// Maps a sync at the block's sync manager: whenever sync is raised, target is raised with it. A target
// of ERASE removes the mapping of sync.
class MapSyncSig : public SigBase
{
    TYPED_OBJECT(MapSyncSig)

public:
    static constexpr int32_t ERASE = -1;

    MapSyncSig();
    MapSyncSig(int32_t sync, int32_t target);
    ~MapSyncSig() override;

    int32_t sync = 0;
    int32_t target = ERASE;
};
