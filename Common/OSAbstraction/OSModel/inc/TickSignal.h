#pragma once

#include "SigBase.h"

// One tick of a time base, sent by the timer server to a timer client (its consumer).
class TickSignal : public SigBase {
    TYPED_OBJECT(TickSignal)

public:
    TickSignal();
};
