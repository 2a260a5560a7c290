#pragma once

#include <span>

// The lists -400 to -416 of the hosted slaves' built-in programs that toggle on syncs (the universal
// valve's and the column thermostat's hold the same lines).
// The lines are exact, their blanks included.
std::span<const char* const> hostedSlaveToggleLists();
