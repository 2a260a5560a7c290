#pragma once

#include <span>

// The column thermostat's built-in sequencer program: the 407 instruction lines that build its lists (the
// run lists -1 and -2, the valve toggles, selective snippeting and the combination valve, the empty hooks
// -600, -610, -620 and the temperature steps -999), exactly as they are sent to the parser, in order.
std::span<const char* const> fennoSequencerProgram();
