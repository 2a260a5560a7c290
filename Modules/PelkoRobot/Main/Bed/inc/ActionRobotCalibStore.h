#pragma once

#include "BedDeviceAction.h"

// An action of the calibration store.
// Made by a sender on any thread, then used by one process at a time.
class ActionRobotCalibStore : public BedDeviceAction
{
    TYPED_OBJECT(ActionRobotCalibStore)

public:
    ActionRobotCalibStore();
    ~ActionRobotCalibStore() override;

protected:
    BedDevice& device() const override;
};
