#pragma once

#include <cstdint>

#include "AppProcess.h"

// The process "FennoPower", the power budget of the column thermostat, shared between its two Peltier stages. In this form it takes its part in the phased start and stop and frees
// every other signal it receives (setpoints, temperatures, events).
//
// Made and started by the host's main, which ends and deletes it.
class FennoPower : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 17;
    static constexpr uint32_t STACK_SIZE = 8000;

    FennoPower();
    ~FennoPower() override;

    void sigHandler(SigBase* signal) override;
};
