#pragma once

#include <cstdint>

#include "SigBase.h"

// Clears syncs, counters or clocks at the sequencer's sync, counter and clock managers. The default
// content clears everything.
class ClearSig : public SigBase
{
    TYPED_OBJECT(ClearSig)

public:
    ClearSig();
    ~ClearSig() override;

    int32_t sync = 0;
    // A clock of the clock manager (0 with all: every clock), or the first counter of a range.
    int32_t id = 0;
    // With counters: the last counter of the range that starts at id.
    int32_t last = 0;
    bool all = true;
    bool broadcast = false;
    bool counters = false;
};
