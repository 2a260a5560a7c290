#pragma once

#include <cstdint>

#include "AppProcess.h"

// The parameter handler of a dynamic core, the process "ParameterHandler". It keeps no parameters yet:
// a push or a pop of an analysis's parameter context is returned to its sender, as when it is done,
// and every other signal goes to the default handling.
//
// Runs on its own thread.
class ParameterHandler : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    ParameterHandler();
    ~ParameterHandler() override;

    void sigHandler(SigBase* signal) override;
};
