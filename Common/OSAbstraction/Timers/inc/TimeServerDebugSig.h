#pragma once

#include "SigBase.h"

// Asks the timer server to write its state into the trace.
class TimeServerDebugSig : public SigBase {
    TYPED_OBJECT(TimeServerDebugSig)

public:
    TimeServerDebugSig();
};
