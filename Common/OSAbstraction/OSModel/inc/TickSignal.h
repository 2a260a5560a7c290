#pragma once

#include "SigBase.h"

// One tick of a time base, sent by the timer server to a timer client (its consumer). Only the thread
// that holds it touches it: its maker until it is sent, then its receiver.
class TickSignal : public SigBase {
    TYPED_OBJECT(TickSignal)

public:
    TickSignal();
};
