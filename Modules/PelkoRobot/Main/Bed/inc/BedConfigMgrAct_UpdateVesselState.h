#pragma once

#include "BedConfigMgrAction.h"
#include "ODF_LocationAddress.h"

// Sets the fill state V of the vessel at a bed location; FCMT says how (1 when not given).
class BedConfigMgrAct_UpdateVesselState : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_UpdateVesselState)

public:
    BedConfigMgrAct_UpdateVesselState(const ODF_LocationAddress& address, double V);
    BedConfigMgrAct_UpdateVesselState(int32_t FCMT, const ODF_LocationAddress& address, double V);
    ~BedConfigMgrAct_UpdateVesselState() override;

    int32_t FCMT = 1;
    ODF_LocationAddress address;
    double V = 0.0;
};
