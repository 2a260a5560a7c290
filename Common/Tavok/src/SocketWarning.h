#pragma once

#include "Trace.h"
#include "TraceScope.h"

// The scope of the sockets' warnings (units refused, wrong triggers, transmit errors).
TraceScope& socketWarningScope();

#define SOCKET_WARNING(streamText) TRACE_STREAM(socketWarningScope(), 1, "WARNING: " << streamText)
