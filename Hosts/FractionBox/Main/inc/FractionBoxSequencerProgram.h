#pragma once

#include <span>

// The fraction box's built-in sequencer program: the instruction lines that build its run lists -2 and
// -1 and the lists -9 and -10 that the selectors -6 and -7 point at, exactly as they are sent to the
// parser, in order.
std::span<const char* const> fractionBoxSequencerProgram();
