#pragma once

#include "TraceScope.h"

// The trace scopes of the concurrent transport's two devices.
extern TraceScope deviceConcurrentTransportTrace;
extern TraceScope deviceConcurrentTransportAllocationTrace;
