#pragma once

#include "TraceScope.h"

// The trace scopes of the segment operator, shared by the sources of its write and its read side.
extern TraceScope segmentOperatorScope;
extern TraceScope segmentOperatorReuseScope;
extern TraceScope segmentOperatorReadPosScope;
