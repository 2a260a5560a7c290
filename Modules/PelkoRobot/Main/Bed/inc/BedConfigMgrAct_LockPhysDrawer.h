#pragma once

#include "BedConfigMgrAction.h"

// Locks (L not 0) or unlocks drawer T.
class BedConfigMgrAct_LockPhysDrawer : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_LockPhysDrawer)

public:
    BedConfigMgrAct_LockPhysDrawer(int32_t T, uint8_t L);
    ~BedConfigMgrAct_LockPhysDrawer() override;

    int32_t T;
    uint8_t L;
};
