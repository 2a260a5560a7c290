#include "DQNValveTrace.h"

#include "TraceScope.h"

TraceScope dqnValveTraceScope("DQNClusterValve");
