#pragma once

#include "TraceScope.h"

// The trace scope of the valve process, shared by the files that make up the process.
extern TraceScope rotaryValveTrace;
