#pragma once

#include "SigBase.h"

// The signal that drives the periodic sampling processes of TraceOS; it circulates between a
// process and itself.
class TraceOSPeriodicSig : public SigBase
{
    TYPED_OBJECT(TraceOSPeriodicSig)

public:
    TraceOSPeriodicSig();
};
