#pragma once

#include <string>

#include "CuProcess.h"

class GPInfoSignal;
class SigTrace;

// The process "TraceCuProcess" of a block: while a controller has a TR socket open, the trace lines of
// the block come to this process, which batches them and sends them on every open TR socket; text
// from the controller runs as a trace-shell command ("ton" and "toff" switch the forwarding). When the
// last TR socket closes, the block's trace lines go back where they went before (the console). When
// too many trace lines are alive in the program, it clears every trace category and switches the output
// off, telling every TR socket once.
//
// Threads: its handlers run on its own thread.
class TraceCuProcess : public CuProcess
{
public:
    // Live trace lines above which the output is switched off.
    static constexpr int32_t TRACE_LINE_LIMIT = 5000;
    // Further queued lines taken into one batch.
    static constexpr int BATCH_LINES = 100;
    static constexpr int32_t CREDIT = 255;

    TraceCuProcess();
    ~TraceCuProcess() override;

    void sigHandler(SigBase* signal) override;
    bool acceptBufferSizes(uint16_t outSize, uint16_t inSize) override;
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;

    // Runs a command text of a controller.
    void handleCommand(const std::string& text);
    // Makes this process the block's trace output, keeping the output the block had before it.
    void takeTraceOutput();
    // Gives the block's trace output back to the output it had before the first TR socket took it (the
    // console), once the last TR socket closes.
    void giveBackTraceOutput();

private:
    void onTrace(SigTrace* line);
    void onLimitNotice(GPInfoSignal* notice);
    void sendToAll(const std::string& text);

    bool tripped = false;
    // The block's trace output before this process took it; 0 when it had none.
    int32_t outputBefore = 0;
};
