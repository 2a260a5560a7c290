#pragma once

#include "AppProcess.h"

template <class Device>
class OpSeqBlockInstance;

// The low-priority companion of the block's wait device: writes the device's deferred trace lines,
// each prefixed "LATE: ", when its scope "OpSeqTraceProcess" wants them. One per block; its handler
// runs on its own thread.
class OpSeqTraceProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 24;
    static constexpr uint32_t STACK_SIZE = 8000;

    ~OpSeqTraceProcess() override;

    void sigHandler(SigBase* signal) override;

    // The calling block's trace process, made and started on the first call.
    static OpSeqTraceProcess* instance();
    // Kills and deletes the calling block's trace process, if any.
    static void destroyInstance();

private:
    // Only instance makes the process: one per block.
    friend class OpSeqBlockInstance<OpSeqTraceProcess>;
    OpSeqTraceProcess();
};
