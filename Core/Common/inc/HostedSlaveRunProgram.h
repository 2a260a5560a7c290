#pragma once

#include <span>

// The built-in sequencer program that the hosted slaves without lists of their own load at start: list -2
// with the run's start-up syncs 101 to 108 and the remote start and stop, then list -1, which runs "RUN".
// The lines are exact, their blanks included.
std::span<const char* const> hostedSlaveRunProgram();
