#pragma once

#include <cstdint>

// The universal valve's option condition, start-up and reset rules and state machines, registered with
// the block's event controller eventController in INIT phase 1: the start-up is done, and trigger 4
// raised, once trigger 50 has cleared condition 291 and condition 177 is clear; a reset is done, and
// trigger 229 raised, each time condition 175 falls.
void defineUniversalValveEvents(int32_t eventController);
