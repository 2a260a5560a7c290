#pragma once

#include <cstdint>

#include "InertValveCompanion.h"

// The position-cluster server of a valve, "ValvePathServer", "ValvePath1Server" or "ValvePath2Server" by valve index. This build offers no cluster service: no client ever locks the valve through it.
class PositionClusterServer : public InertValveCompanion
{
public:
    explicit PositionClusterServer(int32_t valveIndex);
    ~PositionClusterServer() override;

    static const char* processName(int32_t valveIndex);
};
