#pragma once

#include "BedConfigMgrAction.h"

// Has the manager send the fraction collector its configuration.
class BedConfigMgrAct_ConfigFCEmission : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_ConfigFCEmission)

public:
    BedConfigMgrAct_ConfigFCEmission();
    ~BedConfigMgrAct_ConfigFCEmission() override;
};
