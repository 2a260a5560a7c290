#pragma once

#include <cstdint>

#include "InertValveCompanion.h"

// The CAN-slave valve service "CanSlaveValveService" of valve index 0 or 1. This build offers no service to CAN masters: none ever locks the valve through it.
class CanSlaveValveService : public InertValveCompanion
{
public:
    explicit CanSlaveValveService(int32_t valveIndex);
    ~CanSlaveValveService() override;

    static const char* processName(int32_t valveIndex);
};
