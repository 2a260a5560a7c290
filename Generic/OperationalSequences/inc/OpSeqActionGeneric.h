#pragma once

#include "OpSeqActionExecuted.h"

// The base of every job device's actions: an executed action with the channel of the device that is to
// run it. Used like every action by the thread that holds it.
class OpSeqActionGeneric : public OpSeqActionExecuted
{
    TYPED_OBJECT(OpSeqActionGeneric)

public:
    static constexpr uint32_t CLASS_ID = 52;

    OpSeqActionGeneric();
    ~OpSeqActionGeneric() override;

    // The executed action's image, then the channel.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    std::string printParams(const std::string& indent) override;
    std::string printState(const std::string& indent) override;
    OpSeqActionGeneric* cloneAction() override;

    virtual int32_t getChannel() { return channel; }
    virtual void setChannel(int32_t value) { channel = value; }

private:
    int32_t channel = 0;
};
