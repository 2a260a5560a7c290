#pragma once

#include "TraceScope.h"

// The trace scope of the LAN transport and its connection processes.
extern TraceScope lanToTavokScope;
