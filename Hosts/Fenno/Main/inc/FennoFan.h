#pragma once

#include <cstdint>

#include "AppProcess.h"

// The process "FennoFan", the fans of the column thermostat: they follow the heat sinks and the load. In this form it takes its part in the phased start and stop and frees
// every other signal it receives (setpoints, temperatures, events).
//
// Made and started by the host's main, which ends and deletes it.
class FennoFan : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    FennoFan();
    ~FennoFan() override;

    void sigHandler(SigBase* signal) override;
};
