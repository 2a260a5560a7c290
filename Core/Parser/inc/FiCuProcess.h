#pragma once

#include "CuProcess.h"

// The process "FiCuProcess" of a block: hosts one file-transfer unit per FI socket. It creates the
// block's transfer folder when it starts.
//
// Threads: its handlers run on its own thread.
class FiCuProcess : public CuProcess
{
public:
    FiCuProcess();
    ~FiCuProcess() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: the transfer folder.
    void DefaultInitHandler(InitSignal* signal) override;
    // Only the full buffer size in both directions.
    bool acceptBufferSizes(uint16_t outSize, uint16_t inSize) override;
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;
};
