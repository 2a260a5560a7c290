#pragma once

#include <cstdint>

#include "LockKey.h"
#include "OpSeqActionGeneric.h"

class OpSeqDeviceGeneric;

// Asks the locking master to release one lock of a locked action before that action ends; it stands
// among the sub-actions of the locked action. Used like every action by the thread that holds it.
class OpSeqActionUnlock : public OpSeqActionGeneric
{
    TYPED_OBJECT(OpSeqActionUnlock)

public:
    OpSeqActionUnlock();
    OpSeqActionUnlock(const OpSeqCookie& holder, OpSeqDeviceGeneric* device, int32_t index);
    ~OpSeqActionUnlock() override;

    // Goes to the locking device of the calling block.
    void execute() override;
    std::string printParams(const std::string& indent) override;

    const LockKey& getLock() const { return lock; }

private:
    LockKey lock;
};
