#pragma once

#include <cstdint>

#include "SigBase.h"

// One trigger for the event controller of a block.
class TriggerSignal : public SigBase
{
    TYPED_OBJECT(TriggerSignal)

public:
    explicit TriggerSignal(int32_t trigger = 0);
    ~TriggerSignal() override;

    int32_t getTrigger() const { return trigger; }

private:
    int32_t trigger;
};
