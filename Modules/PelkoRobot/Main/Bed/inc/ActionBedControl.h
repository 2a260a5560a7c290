#pragma once

#include "BedDeviceAction.h"

// An action of the bed control.
// Made by a sender on any thread, then used by one process at a time.
class ActionBedControl : public BedDeviceAction
{
    TYPED_OBJECT(ActionBedControl)

public:
    ActionBedControl();
    ~ActionBedControl() override;

protected:
    BedDevice& device() const override;
};
