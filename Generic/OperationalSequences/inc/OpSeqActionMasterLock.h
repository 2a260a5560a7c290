#pragma once

#include <cstdint>

#include "OpSeqActionGeneric.h"

// The envelope of every exchange between a block's locking device and the locking master: it carries
// one action and, in an answer, the result for it. Only the thread that holds it touches it; it owns
// the carried action while attached.
class OpSeqActionMasterLock : public OpSeqActionGeneric
{
    TYPED_OBJECT(OpSeqActionMasterLock)

public:
    explicit OpSeqActionMasterLock(OpSeqAction* item = nullptr, int32_t result = 0);
    // Deletes an item still attached.
    ~OpSeqActionMasterLock() override;

    void setOwner(int32_t newOwner, int32_t queuePid) override;
    // Goes to the locking master.
    void execute() override;
    std::string printParams(const std::string& indent) override;

    void attachActionItem(OpSeqAction* action);
    OpSeqAction* takeActionItem();
    int32_t getResult() const { return result; }

private:
    int32_t result;
    OpSeqAction* item;
};
