#pragma once

#include <cstdint>

// The module's conditions, filters, rules and state machines, registered with the block's event
// controller eventController in INIT phase 2. This build registers none yet.
void defineTorvilanEvents(int32_t eventController);
