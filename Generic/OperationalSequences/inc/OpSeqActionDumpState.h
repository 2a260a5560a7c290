#pragma once

#include "OpSeqActionGeneric.h"

// A request for a dump. Executed, it goes to the block's locking device, which dumps itself and passes
// it on to the locking master for its dump; sent synchronously to a device process, it dumps that
// process's devices. Used by the thread that holds it.
class OpSeqActionDumpState : public OpSeqActionGeneric
{
    TYPED_OBJECT(OpSeqActionDumpState)

public:
    OpSeqActionDumpState();
    ~OpSeqActionDumpState() override;

    // Goes to the calling block's locking device.
    void execute() override;
    std::string printParams(const std::string& indent) override;
};
