#pragma once

#include "SigBase.h"

// Asks the timer server to write its state into the trace. Only the thread that holds it touches it: its
// maker until it is sent, then its receiver.
class TimeServerDebugSig : public SigBase {
    TYPED_OBJECT(TimeServerDebugSig)

public:
    TimeServerDebugSig();
};
