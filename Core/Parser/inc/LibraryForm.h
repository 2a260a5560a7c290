#pragma once

#include <cstdint>

// Whether this build is the fraction collector's shared library rather than the program. The library
// answers under its own tokens and from its own event catalogue; this tree builds the program.
constexpr bool LIBRARY_FORM = false;

// Every token of the sequencer's and the time table's command tables, and the event query's, lies this
// much above its base number: the library's tokens never meet the main module's.
constexpr int32_t COMMAND_TOKEN_OFFSET = LIBRARY_FORM ? 37500 : 0;
