#pragma once

#include "BedConfigMgrAction.h"
#include "ODF_LocationAddress.h"

// Releases the lock of a bed location held under a lock handle.
class BedConfigMgrAct_UnlockVesselStateWithLock : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_UnlockVesselStateWithLock)

public:
    BedConfigMgrAct_UnlockVesselStateWithLock(const ODF_LocationAddress& address, int32_t lockHandle);
    ~BedConfigMgrAct_UnlockVesselStateWithLock() override;

    ODF_LocationAddress address;
    int32_t lockHandle;
};
