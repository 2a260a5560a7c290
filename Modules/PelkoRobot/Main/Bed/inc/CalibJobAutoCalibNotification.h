#pragma once

#include "SigBase.h"

// A calibration job for the scheduled calibration to queue. Only the thread that holds it touches it.
class CalibJobAutoCalibNotification : public SigBase
{
    TYPED_OBJECT(CalibJobAutoCalibNotification)

public:
    CalibJobAutoCalibNotification();
    ~CalibJobAutoCalibNotification() override;
};
