#pragma once

#include <cstdint>

#include "AppProcess.h"

// The process "FennoColumn", the column places of the column thermostat, the active column and the column valve map. In this form it takes its part in the phased start and stop and frees
// every other signal it receives (setpoints, temperatures, events).
//
// Made and started by the host's main, which ends and deletes it.
class FennoColumn : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    FennoColumn();
    ~FennoColumn() override;

    void sigHandler(SigBase* signal) override;
};
