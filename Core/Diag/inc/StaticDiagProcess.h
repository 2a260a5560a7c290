#pragma once

#include <map>
#include <memory>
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

    // The handles of the three buffers from the static core's INIT phase 1 to its DEINIT phase 6, none
    // before or after; a handle given out lives on with its last holder.
    static std::shared_ptr<DiagBuffer> instructionBuffer();
    static std::shared_ptr<DiagBuffer> filteredInstructionBuffer();
    static std::shared_ptr<DiagBuffer> rejectionBuffer();
    // What the static core published, for the dynamic core's merge; empty before.
    static Counters staticCoreCounters();
    static Buffers staticCoreBuffers();

protected:
    void startPhase(InitSignal& signal) override;
};
