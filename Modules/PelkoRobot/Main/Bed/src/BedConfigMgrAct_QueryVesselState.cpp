/*
 * Asks the manager for the vessel state at one address. The address is recorded at construction,
 * the answer when appendReplyDetails() runs, so the answer must be filled before that.
 */
#include "BedConfigMgrAct_QueryVesselState.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_QueryVesselState, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_QueryVesselState")

BedConfigMgrAct_QueryVesselState::BedConfigMgrAct_QueryVesselState(const ODF_LocationAddress& address)
    : BedConfigMgrAction(JOB_QUERY_VESSELSTATE), address(address)
{
    appendDetailLine(address.ToString());
}

void BedConfigMgrAct_QueryVesselState::appendReplyDetails() { appendDetailLine(answer.toString()); }

BedConfigMgrAct_QueryVesselState::~BedConfigMgrAct_QueryVesselState() = default;
