#pragma once

#include "SigContainer.h"

// A container whose signal overtakes ordinary signals: the receiver unwraps it at once, also while it
// waits in a synchronous send. Only the thread that holds it touches it: its maker until it is sent,
// then its receiver.
class SigFast : public SigContainer {
    TYPED_OBJECT(SigFast)

public:
    static constexpr uint32_t CLASS_ID = 4;

    SigFast();
};
