#pragma once

#include <cstdint>

#include "AppProcess.h"

// The purge pump of the module: the process "PurgePump". This build does not drive it yet: it takes its part in the
// phased start and stop, registers nothing and frees every other signal it is given.
//
// One process, made and started by the module's main, which ends and deletes it.
class PurgePump : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    PurgePump();
    ~PurgePump() override;

    void sigHandler(SigBase* signal) override;
    void DefaultHandler(SigBase* signal) override;
};
