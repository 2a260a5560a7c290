#pragma once

#include <span>

// The module's built-in sequencer program: the instruction lines that build its lists (the run lists
// -1, -2 and -4, the valve toggles, selective snippeting and peak parking), exactly as they are sent to
// the parser, in order.
std::span<const char* const> torvilanSequencerProgram();
