/*
 * Carries V and an FCMT number for one address to the manager and records them as text at
 * construction.
 */
#include "BedConfigMgrAct_UpdateVesselState.h"

#include "DefaultFloatText.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_UpdateVesselState, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_UpdateVesselState")

BedConfigMgrAct_UpdateVesselState::BedConfigMgrAct_UpdateVesselState(const ODF_LocationAddress& address, double V)
    : BedConfigMgrAct_UpdateVesselState(1, address, V)
{
}

// The shorter constructor delegates here with an FCMT of 1, so the detail line is written once.
BedConfigMgrAct_UpdateVesselState::BedConfigMgrAct_UpdateVesselState(int32_t FCMT, const ODF_LocationAddress& address,
                                                                   double V)
    : BedConfigMgrAction(JOB_UPDATE_VESSELSTATE), FCMT(FCMT), address(address), V(V)
{
    // std::to_string would print a double with six fixed decimals, so DefaultFloatText formats it.
    appendDetailLine("FCMT=" + std::to_string(FCMT) + "," + address.ToString() + ",V=" + DefaultFloatText(V));
}

BedConfigMgrAct_UpdateVesselState::~BedConfigMgrAct_UpdateVesselState() = default;
