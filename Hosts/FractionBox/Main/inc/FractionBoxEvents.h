#pragma once

#include <cstdint>

// The event controller's configuration of the fraction box: its option condition, the not-ready entries of
// the purge and the service mode, and the token actions, state machines and rules of the purge, the flush
// and the service mode, which switch the valve through its internal events and refuse them in the filter
// states.
void defineFractionBoxEvents(int32_t controllerPid);
