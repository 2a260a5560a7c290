#pragma once

#include <cstdint>

#include "OpSeqAction.h"

// A pause in a sequence: sent to the block's wait device, it comes back done when its time is over, or
// aborted when an abort ended it. Used like every action by the thread that holds it.
class OpSeqActionWait : public OpSeqAction
{
    TYPED_OBJECT(OpSeqActionWait)

public:
    static constexpr uint32_t CLASS_ID = 45;
    static constexpr uint32_t DEFAULT_WAIT_MS = 1000;

    explicit OpSeqActionWait(uint32_t waitTimeMs = DEFAULT_WAIT_MS);
    ~OpSeqActionWait() override;

    // The action's image, then the wait time.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Goes to the wait device of the calling block.
    void execute() override;
    std::string printParams(const std::string& indent) override;
    std::string printState(const std::string& indent) override;
    OpSeqActionWait* cloneAction() override;

    virtual uint32_t getWaitTime() { return waitTime; }
    virtual void setWaitTime(uint32_t ms) { waitTime = ms; }

private:
    uint32_t waitTime;
};
