#pragma once

#include "Trace.h"

// The trace scopes of the administration ("RemoteClientAdminProcess") and of its client records
// ("RemoteClient").
extern TraceScope remoteClientAdminScope;
extern TraceScope remoteClientScope;
