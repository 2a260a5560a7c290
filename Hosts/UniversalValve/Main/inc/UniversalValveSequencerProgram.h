#pragma once

#include <span>

// The universal valve's built-in sequencer program: the instruction lines that build its lists (the run
// lists -1, -2 and -4, the valve toggles, selective snippeting and peak parking, the combination valve
// and the empty hooks -600, -610, -620), exactly as they are sent to the parser, in order.
std::span<const char* const> universalValveSequencerProgram();
