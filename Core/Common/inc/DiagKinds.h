#pragma once

#include <cstdint>

// Where the diagnosis process keeps a buffer or counter.
constexpr int32_t DIAG_RAM = 0;
constexpr int32_t DIAG_NVRAM = 1;
// Refused on the slave cores.
constexpr int32_t DIAG_FLASH = 2;
// In the data memory of a tagged part.
constexpr int32_t DIAG_TAG = 3;

// How a buffer's lines are time-stamped: "%lu, " seconds, none, or "%lu, %03lu, " seconds and the
// sub-second reading count.
constexpr int32_t DIAG_TS_SECONDS = 0;
constexpr int32_t DIAG_TS_NONE = 1;
constexpr int32_t DIAG_TS_MILLISECONDS = 2;
