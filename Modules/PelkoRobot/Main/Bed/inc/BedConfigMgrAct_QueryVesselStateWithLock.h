#pragma once

#include "BedConfigMgrAction.h"
#include "ODF_LocationAddress.h"
#include "VesselStateInfo.h"

#include <string>

// Asks for the vessel state of a bed location and locks it: under a new lock named CC, or under
// an existing lock handle. The manager fills in the answer and the new lock handle LHN.
class BedConfigMgrAct_QueryVesselStateWithLock : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_QueryVesselStateWithLock)

public:
    // Under an existing lock.
    BedConfigMgrAct_QueryVesselStateWithLock(const ODF_LocationAddress& address, int32_t lockHandle);
    // Under a new lock of that name: the lock handle is -1.
    BedConfigMgrAct_QueryVesselStateWithLock(const ODF_LocationAddress& address, const std::string& CC);
    ~BedConfigMgrAct_QueryVesselStateWithLock() override;
    void appendReplyDetails() override;

    ODF_LocationAddress address;
    std::string CC;
    int32_t lockHandle = -1;
    VesselStateInfo answer;
    int32_t LHN = -1;

private:
    void appendRequestLine();
};
