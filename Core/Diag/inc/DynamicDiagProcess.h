#pragma once

#include <memory>

#include "DiagProcess.h"

class DiagBuffer;
class DiagCycleTime;

// The diagnosis process of a dynamic core. Besides its own buffers and counters it answers for the
// static core's, merged at INIT phase 6; it keeps the buffers "LS" (one line per buffer at start), "CNT"
// (the counter snapshot) and "CYTI" (cycle times), and dumps buffers to the trace on a DiagTaskSignal.
class DynamicDiagProcess : public DiagProcess
{
public:
    DynamicDiagProcess();
    ~DynamicDiagProcess() override;

    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The pids of the block's diagnosis command unit and dump process; -1 while the block has none.
    int32_t getDiCuPid() const { return diCuPid; }
    int32_t getDiUsbPid() const { return diUsbPid; }

protected:
    void startPhase(InitSignal& signal) override;
    bool handleOwnSignal(SigBase* signal) override;

private:
    // The static core's descriptors whose names this process does not hold, then one "LS" line per buffer.
    void mergeStaticCore();
    void listBuffers();

    int32_t diCuPid = -1;
    int32_t diUsbPid = -1;
    std::unique_ptr<DiagBuffer> lsBuffer;
    std::unique_ptr<DiagBuffer> cntBuffer;
    std::unique_ptr<DiagBuffer> cytiBuffer;
    std::unique_ptr<DiagCycleTime> cycleTime;
};
