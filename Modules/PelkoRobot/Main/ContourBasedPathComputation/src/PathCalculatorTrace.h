#pragma once

#include "TraceScope.h"

// The trace scope "PathCalculator_Base" of the path calculators' sources.
extern TraceScope pathCalculatorTrace;
