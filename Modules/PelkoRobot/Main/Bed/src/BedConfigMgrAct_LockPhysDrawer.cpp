/*
 * Holds one drawer lock request for the manager and records both of its values as plain numbers at
 * construction; it adds no reply line.
 */
#include "BedConfigMgrAct_LockPhysDrawer.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_LockPhysDrawer, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_LockPhysDrawer")

BedConfigMgrAct_LockPhysDrawer::BedConfigMgrAct_LockPhysDrawer(int32_t T, uint8_t L)
    : BedConfigMgrAction(JOB_LOCKPHYSDRAWER), T(T), L(L)
{
    appendDetailLine("T=" + std::to_string(T) + ",L=" + std::to_string(L));
}

BedConfigMgrAct_LockPhysDrawer::~BedConfigMgrAct_LockPhysDrawer() = default;
