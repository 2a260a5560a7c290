#pragma once

#include "ParameterSet.h"

#include <cstdint>
#include <string>

// How the drive watches the standing motor: position deviation detected by a current above a limit for
// a time, or (mode 0) a reduced hold current once a move ends.
class ContinuousMonitorConfig : public ParameterSet
{
public:
    const char* name() const override;
    bool access(ParameterAccess& request) override;
    std::string text() const;

    int32_t PosDevDetectionMode = 1;
    double PosDevTimeout_ms = 5000.0;
    int32_t PosDev_CurrentLimit_mA = 500;
};
