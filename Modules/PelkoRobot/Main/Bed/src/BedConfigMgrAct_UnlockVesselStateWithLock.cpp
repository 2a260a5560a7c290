/*
 * Asks the manager to unlock the vessel state at one address under the given lock handle. Both
 * values are written to the detail line at construction, and no reply line is added.
 */
#include "BedConfigMgrAct_UnlockVesselStateWithLock.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_UnlockVesselStateWithLock, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_UnlockVesselStateWithLock")

BedConfigMgrAct_UnlockVesselStateWithLock::BedConfigMgrAct_UnlockVesselStateWithLock(const ODF_LocationAddress& address,
                                                                                   int32_t lockHandle)
    : BedConfigMgrAction(JOB_UNLOCK_VESSELSTATE_WITHLOCK), address(address), lockHandle(lockHandle)
{
    appendDetailLine(address.ToString() + ",LH= " + std::to_string(lockHandle));
}

BedConfigMgrAct_UnlockVesselStateWithLock::~BedConfigMgrAct_UnlockVesselStateWithLock() = default;
