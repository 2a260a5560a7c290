#include "TraceFlowGuard.h"

#include "SigTraceText.h"
#include "Trace.h"

// The trace facility's own scopes, each with a flow guard for the whole run: with the flow bit set
// they trace their exit line at program end.
namespace
{
TraceScope globalScope("Global");
TraceScope warningsScope("Warnings");
TraceFlowGuard globalFlow(globalScope);
TraceFlowGuard warningsFlow(warningsScope);
} // namespace

TraceFlowGuard::TraceFlowGuard(const TraceScope& traceScope) : scope(traceScope)
{
    traceFlow("Enter %s");
}

TraceFlowGuard::~TraceFlowGuard()
{
    traceFlow("Exit  %s");
}

void TraceFlowGuard::traceFlow(const char* format) const
{
    if ((scope.getMask() & TraceScope::FLOW) == 0)
        return;
    const TraceBlockMasks masks = scope.copyOfBlockMasks();
    if (!TraceIsMaskEnabled(TraceScope::FLOW, masks))
        return;
    SigTraceText* line = TraceBeginText(__FILE__, __LINE__);
    TracePrintf(line, format, scope.getName());
    TraceEnd(line, TraceScope::FLOW, masks);
}
