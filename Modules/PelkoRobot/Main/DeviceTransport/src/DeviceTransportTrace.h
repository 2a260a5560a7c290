#pragma once

#include "TraceScope.h"

// The trace scopes of the transport device's sources.
extern TraceScope deviceTransportTrace;
extern TraceScope deviceTransportLogTrace;
extern TraceScope deviceTransportPathTrace;
extern TraceScope deviceTransportPositionTrace;
extern TraceScope deviceTransportPositionApproximationTrace;
extern TraceScope deviceTransportScanTrace;
