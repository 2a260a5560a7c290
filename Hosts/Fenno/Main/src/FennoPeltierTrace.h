#pragma once

#include "TraceScope.h"

// The trace scope "FennoPeltier", shared by the Peltier stages and their temperature monitors.
extern TraceScope fennoPeltierTrace;
