#pragma once

#include <cstdint>

#include "AppProcess.h"

class DiagFlashCounterSignal;
class DiagFlashSignal;

// The process "DiagFlashProcess" of a block: it does every write of the block's diagnosis FLASH files on
// its own thread, so that the diagnosis process never waits for the drive. Each file is replaced whole:
// a write that fails, or the program's end during one, leaves the file as it was.
//
// Made and started by the block's diagnosis process, which owns it; when it is made it removes what
// writes cut short by the program's end left, and enters itself in the block's table of flash
// processes, which it leaves when it goes.
class DiagFlashProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 26;
    static constexpr uint32_t STACK_SIZE = 8000;

    DiagFlashProcess();
    ~DiagFlashProcess() override;

    void sigHandler(SigBase* signal) override;

    // The flash process of the calling block; -1 when it has none.
    static int32_t flashProcessPid();

private:
    void append(const DiagFlashSignal& signal);
    void writeCounters(const DiagFlashCounterSignal& signal);

    const int32_t block;
};
