#pragma once

#include <cstdint>

#include "SigBase.h"

// One trigger for the event controller of a block. Its stream form is the header and the trigger word,
// so that it can be cloned for every block of a group.
class TriggerSignal : public SigBase
{
    TYPED_OBJECT(TriggerSignal)

public:
    static constexpr uint32_t CLASS_ID = 56;

    explicit TriggerSignal(int32_t trigger = 0);
    ~TriggerSignal() override;

    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int32_t getTrigger() const { return trigger; }
    void setTrigger(int32_t value) { trigger = value; }

private:
    int32_t trigger;
};
