#include "ServiceSlot.h"

#include "TraceForced.h"

void traceServiceMissing(const char* step)
{
    TRACE_FORCE_STREAM("ModuleServices: " << step << " not available, skipped");
}
