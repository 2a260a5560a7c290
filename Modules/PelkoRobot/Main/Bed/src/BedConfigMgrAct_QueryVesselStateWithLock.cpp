/*
 * Asks for a vessel state together with a lock. One constructor takes a lock handle, the other the
 * CC text; both go through the same request line, and the answer is added later by
 * appendReplyDetails().
 */
#include "BedConfigMgrAct_QueryVesselStateWithLock.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_QueryVesselStateWithLock, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_QueryVesselStateWithLock")

BedConfigMgrAct_QueryVesselStateWithLock::BedConfigMgrAct_QueryVesselStateWithLock(const ODF_LocationAddress& address,
                                                                                 int32_t lockHandle)
    : BedConfigMgrAction(JOB_QUERY_VESSELSTATE_WITHLOCK), address(address), lockHandle(lockHandle)
{
    appendRequestLine();
}

BedConfigMgrAct_QueryVesselStateWithLock::BedConfigMgrAct_QueryVesselStateWithLock(const ODF_LocationAddress& address,
                                                                                 const std::string& CC)
    : BedConfigMgrAction(JOB_QUERY_VESSELSTATE_WITHLOCK), address(address), CC(CC)
{
    appendRequestLine();
}

void BedConfigMgrAct_QueryVesselStateWithLock::appendRequestLine()
{
    // Both values are printed whichever constructor ran, so the one that was not passed shows its
    // member default.
    appendDetailLine(address.ToString() + ",CC=" + CC + ",LH=" + std::to_string(lockHandle));
}

void BedConfigMgrAct_QueryVesselStateWithLock::appendReplyDetails()
{
    // Reads answer and LHN together; both must be set before this runs.
    appendDetailLine(answer.toString() + ",LHN= " + std::to_string(LHN));
}

BedConfigMgrAct_QueryVesselStateWithLock::~BedConfigMgrAct_QueryVesselStateWithLock() = default;
