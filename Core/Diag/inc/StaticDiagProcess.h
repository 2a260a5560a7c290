#pragma once

#include <map>
#include <string>

#include "DiagProcess.h"

class DiagBuffer;

// The diagnosis process of the static core. It makes the buffers of the instructions ("INST", "IINS")
// and of the rejected ones ("REPL") at INIT phase 1, and at INIT phase 4 publishes its buffers and
// counters, which the dynamic core's diagnosis process then answers for too.
class StaticDiagProcess : public DiagProcess
{
public:
    StaticDiagProcess();
    ~StaticDiagProcess() override;

    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The handles of the three buffers while the static core runs; none before its INIT phase 1.
    static DiagBuffer* instructionBuffer();
    static DiagBuffer* filteredInstructionBuffer();
    static DiagBuffer* rejectionBuffer();
    // What the static core published, for the dynamic core's merge; empty before.
    static Counters staticCoreCounters();
    static Buffers staticCoreBuffers();

protected:
    void startPhase(InitSignal& signal) override;
};
