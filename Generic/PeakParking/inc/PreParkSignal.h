#pragma once

#include <cstdint>

#include "SigBase.h"

// To "Parkade": a mark that a snip is about to be parked at the park deck's current position.
//
// Threads: owned by one process at a time.
class PreParkSignal : public SigBase
{
    TYPED_OBJECT(PreParkSignal)

public:
    PreParkSignal();
    ~PreParkSignal() override;
};
