#pragma once

#include <initializer_list>
#include <span>
#include <vector>

// Runs of lines that several built-in sequencer programs hold alike (besides the parts of the hosted
// slaves' run program and the lists that toggle on syncs), and the joining of a program from its parts.
// The lines are exact, their blanks included.

// Of run list -2 of the programs with hooks: the phases 105 and 106, then the first hook, list -600, waited
// for with sync 80600.
std::span<const char* const> runListPhasesAndFirstHook();

// Of run list -2 of the solvent and valve module and the column thermostat: the wait for the phases 107
// and 108, the remote start, the run with the second hook, list -610, waited for with sync 80610, the
// wait for the run's end and the stop.
std::span<const char* const> runListRunWithHook();

// The beginning of run list -4, the run with the valves as injector: the counters 101 to 108 and 140 to
// 145 raised, the wait for the run's start, phase 101, the syncs 303, 80000 and 80403 cleared and phase
// 102.
std::span<const char* const> injectorRunListStart();

// The lists -9 and -10 of a fraction collector, which run the fraction collection's prepare and post-run
// lists -42 and -43, each waiting for its sync.
std::span<const char* const> fractionSelectorLists();

std::vector<const char*> joinedProgram(std::initializer_list<std::span<const char* const>> parts);
