#pragma once

#include <cstdint>

// The module's conditions, filters, not-ready conditions, rules, state machines and command actions,
// sent in order to the block's event controller eventController in INIT phase 2. The start-up, the purge
// pump's on/off/busy/locked state and its remote-lock handshake live there; the pump and the selection
// valve only send triggers and receive internal events.
void defineTorvilanEvents(int32_t eventController);
