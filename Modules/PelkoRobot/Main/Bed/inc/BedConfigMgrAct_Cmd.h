#pragma once

#include "BedConfigMgrAction.h"
#include "ODF_LocationAddress.h"

#include <string>

// A command of the manager's command handler on a bed location: the job (0 to 12), the location,
// a text argument AI and the answers PI1 and a second text.
class BedConfigMgrAct_Cmd : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_Cmd)

public:
    BedConfigMgrAct_Cmd(int32_t job, const ODF_LocationAddress& address, const std::string& AI);
    ~BedConfigMgrAct_Cmd() override;

    ODF_LocationAddress address;
    std::string AI;
    int32_t PI1 = 0;
    std::string AO;
};
