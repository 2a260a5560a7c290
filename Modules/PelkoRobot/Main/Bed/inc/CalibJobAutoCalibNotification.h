#pragma once

#include "CalibJob.h"
#include "SigBase.h"

#include <memory>

// A calibration job for the scheduled calibration to queue, which takes the job out. Only the thread that
// holds it touches it.
class CalibJobAutoCalibNotification : public SigBase
{
    TYPED_OBJECT(CalibJobAutoCalibNotification)

public:
    explicit CalibJobAutoCalibNotification(std::unique_ptr<CalibJob> job = nullptr);
    ~CalibJobAutoCalibNotification() override;

    const CalibJob* getCalibJob() const { return job.get(); }
    std::unique_ptr<CalibJob> takeCalibJob() { return std::move(job); }

private:
    std::unique_ptr<CalibJob> job;
};
