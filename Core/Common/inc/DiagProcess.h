#pragma once

#include <atomic>
#include <cstdint>

#include "AppProcess.h"

// The process "DiagProcess" of a core: the block's diagnosis process, which enters itself in the
// diagnosis pid table when its thread starts and leaves it when the object goes. The diagnostic buffers
// of this build keep their entries themselves, so it takes no diagnosis signals yet; it serves only the
// system signals.
//
// Runs on its own thread; made and destroyed by its core.
class DiagProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    DiagProcess();
    ~DiagProcess() override;

    // The thread preparation of every process, then the entry in the pid table.
    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;

private:
    // The block entered for the process; -1 before its thread started.
    std::atomic<int32_t> registeredBlock{-1};
};
