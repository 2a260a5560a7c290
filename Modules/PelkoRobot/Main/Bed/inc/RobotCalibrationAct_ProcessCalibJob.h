#pragma once

#include "RobotCalibrationAction.h"
#include "CalibJob.h"

#include <memory>

// Has the calibration device process a calibration job; the action owns the job until it is taken.
class RobotCalibrationAct_ProcessCalibJob : public RobotCalibrationAction
{
    TYPED_OBJECT(RobotCalibrationAct_ProcessCalibJob)

public:
    RobotCalibrationAct_ProcessCalibJob(std::unique_ptr<CalibJob> job, int32_t selector);
    ~RobotCalibrationAct_ProcessCalibJob() override;
    const CalibJob* getCalibJob() const { return job.get(); }
    // The job, now the caller's; none is left behind.
    std::unique_ptr<CalibJob> takeCalibJob() { return std::move(job); }

protected:
    std::string details() const override;

private:
    std::unique_ptr<CalibJob> job;
};
