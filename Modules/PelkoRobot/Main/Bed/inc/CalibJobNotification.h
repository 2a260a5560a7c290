#pragma once

#include "SigBase.h"

// A notification about a calibration job for the calibration device. Only the thread that holds it
// touches it.
class CalibJobNotification : public SigBase
{
    TYPED_OBJECT(CalibJobNotification)

public:
    CalibJobNotification();
    ~CalibJobNotification() override;
};
