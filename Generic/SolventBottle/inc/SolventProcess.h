#pragma once

#include <cstdint>
#include <map>

#include "AppProcess.h"
#include "Mutex.h"

class SolventBottle;
class TotabSignal;

// The process "SolventProcess" of a block's solvent bottles: sets them up in INIT phase 2, hands them
// their counters' reports and the work of addVolume and setActive, and answers "ESER" and "SNRL" for
// them. One per block, made with the block's first bottle and ended with its last.
//
// Its handlers run on its own thread; enter, remove and the block lookup are called by the bottles on
// the thread of their owner (the map is locked).
class SolventProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t TOKEN_ESER = 15600;
    static constexpr int32_t TOKEN_ESER_QUERY = 15601;
    static constexpr int32_t TOKEN_SNRL = 15602;
    static constexpr int32_t TOKEN_SNRL_QUERY = 15603;

    // The block's process, made and started when the block has none; the bottle is entered under the
    // next key, which is returned.
    static uint8_t enter(SolventBottle* bottle, int32_t& pid);
    // Removes the bottle; the last one of the block ends and deletes the process.
    static void remove(SolventBottle* bottle);

    SolventProcess();
    ~SolventProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void handleCommand(TotabSignal& command);

    Mutex lock;
    std::map<uint8_t, SolventBottle*> bottles GUARDED_BY(lock);
    uint8_t nextKey GUARDED_BY(lock) = 1;
};
