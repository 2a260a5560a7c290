#include "EETagTrace.h"

#include "TraceScope.h"

namespace
{
// Registered before main, as every scope, so that the trace settings find it by name.
TraceScope eepromScope("TagEeprom");
}  // namespace

TraceScope& EETagTraceScope() { return eepromScope; }
