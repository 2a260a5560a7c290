#pragma once

#include "TraceScope.h"

// The trace scope "DeviceZAxis" of the Z-axis device's sources.
extern TraceScope deviceZAxisTrace;
