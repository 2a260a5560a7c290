#pragma once

#include <cstdint>

// The column thermostat's rule set, sent to the block's event controller eventController in INIT phase 2
// of the host's main: its conditions, option conditions, not-ready bits, filters and permanent error,
// the token actions of its on/off commands and parameters, its rules and its state machines, in this
// order. Conditions 290, 291 and 293 are set: the thermostat starts off, waiting for the start-up.
void defineFennoEvents(int32_t eventController);
