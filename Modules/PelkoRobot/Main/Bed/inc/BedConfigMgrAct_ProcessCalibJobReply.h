#pragma once

#include "BedConfigMgrAction.h"
#include "CalibJob.h"

#include <memory>

// Hands the manager a calibration job that came back from the calibration device; the action owns
// the job until it is taken.
class BedConfigMgrAct_ProcessCalibJobReply : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_ProcessCalibJobReply)

public:
    // Without a job the action has no detail line.
    explicit BedConfigMgrAct_ProcessCalibJobReply(std::unique_ptr<CalibJob> job);
    ~BedConfigMgrAct_ProcessCalibJobReply() override;
    const CalibJob* getCalibJob() const { return job.get(); }
    // The job, now the caller's; none is left behind.
    std::unique_ptr<CalibJob> takeCalibJob() { return std::move(job); }

private:
    std::unique_ptr<CalibJob> job;
};
