#pragma once

#include "CalibJob.h"
#include "SigBase.h"

#include <memory>

// A calibration job for the calibration device, which takes the job out. Only the thread that holds it
// touches it.
class CalibJobNotification : public SigBase
{
    TYPED_OBJECT(CalibJobNotification)

public:
    explicit CalibJobNotification(std::unique_ptr<CalibJob> job = nullptr);
    ~CalibJobNotification() override;

    const CalibJob* getCalibJob() const { return job.get(); }
    std::unique_ptr<CalibJob> takeCalibJob() { return std::move(job); }

private:
    std::unique_ptr<CalibJob> job;
};
