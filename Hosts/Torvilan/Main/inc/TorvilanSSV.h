#pragma once

#include <cstdint>

#include "AppProcess.h"

// The solvent selection valve of the module: the process "TorvilanSSV". This build does not drive it yet: it takes its part in the
// phased start and stop, registers nothing and frees every other signal it is given.
//
// One process, made and started by the module's main, which ends and deletes it.
class TorvilanSSV : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    TorvilanSSV();
    ~TorvilanSSV() override;

    void sigHandler(SigBase* signal) override;
    void DefaultHandler(SigBase* signal) override;
};
