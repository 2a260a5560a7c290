#include "EETagTrace.h"

#include "TraceScope.h"

TraceScope& EETagTraceScope()
{
    static TraceScope scope("TagEeprom");
    return scope;
}

namespace
{
// Registered before main, as every scope, so that the trace settings find it by name; built on the first
// call, so that a static initialiser of another file that traces meets it built.
[[maybe_unused]] const TraceScope& registeredEepromScope = EETagTraceScope();
}  // namespace
