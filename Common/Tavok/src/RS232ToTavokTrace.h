#pragma once

#include <cstdint>

#include "TraceScope.h"

// The trace scopes of the RS232 transport: state changes and resets, received data, sent data.
extern TraceScope rs232CtrlScope;
extern TraceScope rs232InScope;
extern TraceScope rs232OutScope;

// Under the scope's data bit, a hex dump of at most the first 30 bytes of a block read or written.
void traceRS232Block(const TraceScope& scope, const uint8_t* bytes, uint32_t count);
