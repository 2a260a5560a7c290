#pragma once

#include "AppProcess.h"

// An interrupt-level process of the simulated controller (priority 1): it runs the handler of every
// SimulatedInterruptSignal it receives on its own thread and deletes the signal; other signals get the
// handling of every process.
class SimulatedInterruptUnit final : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 1;
    static constexpr uint32_t STACK_SIZE = 8000;

    explicit SimulatedInterruptUnit(const char* name);

    void sigHandler(SigBase* signal) override;
};
