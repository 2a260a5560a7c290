#pragma once

#include "Trace.h"
#include "TraceScope.h"

// The trace scope of the LOAD unit and its connections.
TraceScope& loadCuTraceScope();

#define LOADCU_TRACE(text) TRACE_STREAM(loadCuTraceScope(), 1, "LoadCu: " << text)
