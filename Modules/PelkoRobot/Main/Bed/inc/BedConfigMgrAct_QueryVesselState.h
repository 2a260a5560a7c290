#pragma once

#include "BedConfigMgrAction.h"
#include "ODF_LocationAddress.h"
#include "VesselStateInfo.h"

// Asks for the vessel state of a bed location; the manager fills in the answer.
class BedConfigMgrAct_QueryVesselState : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_QueryVesselState)

public:
    explicit BedConfigMgrAct_QueryVesselState(const ODF_LocationAddress& address);
    ~BedConfigMgrAct_QueryVesselState() override;
    void appendReplyDetails() override;

    ODF_LocationAddress address;
    VesselStateInfo answer;
};
