#pragma once

#include "BedConfigMgrAction.h"
#include "ODF_LocationAddress.h"

#include <string>

// A command of the manager's command handler on a bed location: the job (0 to 12), the location, an
// integer argument PI1 (a rotation), a text argument AI and the answers PO1 and AO.
class BedConfigMgrAct_Cmd : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_Cmd)

public:
    BedConfigMgrAct_Cmd(int32_t job, const ODF_LocationAddress& address, const std::string& AI, int32_t PI1 = 0);
    ~BedConfigMgrAct_Cmd() override;
    // "PO1=<n>,AO='<text>'".
    void appendReplyDetails() override;

    ODF_LocationAddress address;
    std::string AI;
    int32_t PI1;
    int32_t PO1 = 0;
    std::string AO;
};
