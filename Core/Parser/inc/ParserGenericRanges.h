#pragma once

#include <cstdint>

#include "RangeTableRow.h"

// The generic named ranges the Parser defines at start, in their order; count is set to their number.
const RangeTableRow* ParserGenericRanges(uint32_t& count);
