#pragma once

#include <cstdint>

#include "SigContainer.h"

// A module's abort or reset of its block's sequencer (Cosy::abort, Cosy::reset), carrying the module's
// signal. The sequencer manager does not act on it: its system-signal handling frees it with the
// signal inside. Owned by one thread at a time.
class ResetCosySignal : public SigContainer
{
    TYPED_OBJECT(ResetCosySignal)

public:
    ResetCosySignal();
    explicit ResetCosySignal(bool abort);
    ~ResetCosySignal() override;

    // 1 for an abort, 0 for a reset.
    uint8_t getAbortFlag() const { return abortFlag; }

private:
    uint8_t abortFlag = 0;
};
