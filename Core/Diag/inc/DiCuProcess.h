#pragma once

#include <cstdint>

#include "CuProcess.h"

class DiCuSignal;

// The process "DiCuProcess" of a dynamic core with its command units "DI": a controller opens one to
// receive the buffer listings of "DIAG:LIST" as pages. A listing that comes from the diagnosis process
// goes to the one DI unit of its controller; without exactly one it is dropped.
//
// Runs on its own thread; other threads only make, start and end it.
class DiCuProcess : public CuProcess
{
public:
    // The smallest output size a DI unit works with.
    static constexpr uint16_t MIN_OUT_SIZE = 256;

    DiCuProcess();
    ~DiCuProcess() override;

    void sigHandler(SigBase* signal) override;
    bool acceptBufferSizes(uint16_t outSize, uint16_t inSize) override;
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;

private:
    void deliver(DiCuSignal* signal);
};
