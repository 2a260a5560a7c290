#pragma once

#include "BedConfigMgrAction.h"

// Has the manager send its pending calibration jobs.
class BedConfigMgrAct_CalibJobsEmission : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_CalibJobsEmission)

public:
    BedConfigMgrAct_CalibJobsEmission();
    ~BedConfigMgrAct_CalibJobsEmission() override;
};
