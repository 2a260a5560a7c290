#pragma once

#include <span>

// The built-in sequencer program that the hosted slaves without lists of their own load at start: list -2
// with the run's start-up syncs 101 to 108 and the remote start and stop, then list -1, which runs "RUN".
// The lines are exact, their blanks included.
std::span<const char* const> hostedSlaveRunProgram();

// The parts of its list -2 that other built-in programs hold alike. runListStart: the lines after
// "COSY:NEW  -2" (and the entry trace of the programs that have one): the counters 101 to 108 raised, the
// wait for the run's start, phase 101, and the syncs 303 and 80000 cleared; every built-in program begins
// its run list so. runListPhasesAndRun: from phase 102 on, the phases 102 to 108 one after the other, then
// the run from the remote start to the post-run.
std::span<const char* const> runListStart();
std::span<const char* const> runListPhasesAndRun();
