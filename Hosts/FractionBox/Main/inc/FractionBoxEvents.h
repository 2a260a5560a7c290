#pragma once

#include <cstdint>

// The event controller's configuration of the fraction box: its option condition, the not-ready entry of
// the service mode, and the service mode's token actions, state machines and rules, which switch the
// valve's service mode through its internal events and refuse it in the filter states.
void defineFractionBoxEvents(int32_t controllerPid);
