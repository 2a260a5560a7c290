#pragma once

#include <span>

// The active splitter's built-in sequencer program: the instruction lines of its run lists -2 and -1,
// exactly as they are sent to the parser, in order.
std::span<const char* const> activeSplitterSequencerProgram();
