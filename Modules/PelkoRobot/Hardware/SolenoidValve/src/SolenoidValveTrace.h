#pragma once

#include "TraceScope.h"

// The one trace scope of the valve blocks and the valve device.
extern TraceScope solenoidValveScope;
