#pragma once

#include "OpSeqAction.h"

// An action that remembers having just been executed, so that the device receiving it tells a new
// request from a sub-action that comes back. Used like every action by the thread that holds it.
class OpSeqActionExecuted : public OpSeqAction
{
    TYPED_OBJECT(OpSeqActionExecuted)

public:
    OpSeqActionExecuted();
    ~OpSeqActionExecuted() override;

    // The action's image, then justExecuted as one byte.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void execute() override;
    std::string printState(const std::string& indent) override;
    OpSeqActionExecuted* cloneAction() override;

    // Whether the action was just executed; the flag is cleared.
    virtual bool takeJustExecuted();

private:
    bool justExecuted = false;
};
