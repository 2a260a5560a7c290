#pragma once

#include "ProcessMaker.h"

// The CAN-slave administration process, which registers as "CanSlaveAdmin"; the static core adds it
// in INIT phase 1. Slot: ServiceSlot<CanSlaveAdministratorMaker>. Called on the static core manager's
// thread.
class CanSlaveAdministratorMaker : public ProcessMaker
{
protected:
    ~CanSlaveAdministratorMaker() = default;
};
