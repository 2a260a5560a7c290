// The overflow warnings of FixedPoint, traced on its warning scope at level 1.

#include "FixedPoint.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope fixedPointWarning(FixedPoint::WARNING_SCOPE);

void traceWarning(const std::string& line)
{
    TRACE_STREAM(fixedPointWarning, 1, line);
}

[[maybe_unused]] const bool warningSinkInstalled = (FixedPoint::SetWarningSink(traceWarning), true);
}  // namespace
