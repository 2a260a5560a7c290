#pragma once

#include "TraceScope.h"

// The trace scopes of the brushless-DC axis devices: jobs, moves and the index search; the coil
// calibration and coil check; the logs; the per-tick supervision.
extern TraceScope bldcDeviceScope;
extern TraceScope bldcCalibScope;
extern TraceScope bldcLoggingScope;
extern TraceScope bldcMonitorScope;
