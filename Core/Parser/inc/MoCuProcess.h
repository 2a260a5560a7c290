#pragma once

#include <cstdint>

#include "CuProcess.h"
#include "SignalHandle.h"

class DeInitSignal;
class InitSignal;
class InstructionSignal;
class MoCu;
class TimeOverSignal;
class TotabSignal;

// The process "MoCuProcess" of a block: owns the monitor commands (MONI:STRT, MONI:INST, MONI:STOP,
// MONI:STAT?) and the MO socket of each controller, on which the actual values of the monitored queries
// go out once per interval.
//
// Threads: its handlers run on its own thread.
class MoCuProcess : public CuProcess
{
public:
    static constexpr int32_t TOKEN_STOP = 11100;
    static constexpr int32_t TOKEN_START = 11101;
    static constexpr int32_t TOKEN_INSTRUCTIONS = 11102;
    static constexpr int32_t TOKEN_STATUS = 11103;
    static constexpr int32_t REPLY_NOT_OPEN = 600;
    static constexpr int32_t REPLY_REFUSED = 601;
    static constexpr uint16_t MIN_OUT_SIZE = 256;
    static constexpr int32_t POOL_SIZE = 2;

    MoCuProcess();
    ~MoCuProcess() override;

    void sigHandler(SigBase* signal) override;
    // The Parser's pid (phase 1), the monitor rows (phase 2).
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 3: every unit stops monitoring.
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    bool acceptBufferSizes(uint16_t outSize, uint16_t inSize) override;
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;

    // The open unit of the controller, when it has exactly one.
    MoCu* findMoCu(int32_t controllerId) const;

private:
    void onTotab(TotabSignal* command);
    void onInstructionBack(InstructionSignal* instruction);
    void onTimer(TimeOverSignal* signal);
    // MONI:STRT: sends the list as a MONI:INST line to the Parser; false when it cannot be built.
    bool convertStart(TotabSignal& command);

    int32_t parserPid = 0;
    // The MONI:STRT command that waits for the answer of its MONI:INST line.
    SignalHandle<TotabSignal> heldStart;
};
