#pragma once

#include <initializer_list>
#include <span>
#include <vector>

// The lists -400 to -416 of the hosted slaves' built-in programs that toggle on syncs (the universal
// valve's and the column thermostat's hold the same lines), and the joining of a program from its parts.
// The lines are exact, their blanks included.
std::span<const char* const> hostedSlaveToggleLists();
std::vector<const char*> joinedProgram(std::initializer_list<std::span<const char* const>> parts);
