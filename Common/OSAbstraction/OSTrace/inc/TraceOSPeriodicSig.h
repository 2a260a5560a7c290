#pragma once

#include "SigBase.h"

// The signal that drives the periodic sampling processes of TraceOS; it circulates between a
// process and itself. Only the thread that holds it touches it: its process, which sends it to itself.
class TraceOSPeriodicSig : public SigBase
{
    TYPED_OBJECT(TraceOSPeriodicSig)

public:
    TraceOSPeriodicSig();
};
