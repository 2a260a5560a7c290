#pragma once

#include <cstdint>

// Every token of the sequencer's and the time table's command tables lies this much above its base
// number. This program uses the base numbers; the fraction collector's shared-library build moves them
// up by 37500, so that its tokens never meet the main module's.
constexpr int32_t COMMAND_TOKEN_OFFSET = 0;
