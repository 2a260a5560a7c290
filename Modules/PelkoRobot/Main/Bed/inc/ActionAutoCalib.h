#pragma once

#include "BedDeviceAction.h"

// An action of the scheduled calibration.
// Made by a sender on any thread, then used by one process at a time.
class ActionAutoCalib : public BedDeviceAction
{
    TYPED_OBJECT(ActionAutoCalib)

public:
    ActionAutoCalib();
    ~ActionAutoCalib() override;

protected:
    BedDevice& device() const override;
};
