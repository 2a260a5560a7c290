#pragma once

#include <cstdint>

#include "Rational.h"

// The arithmetic of the interface box's analog input: the counts per unit of a range, the raw-data
// point of a value and the level of a peak output.
namespace YevAnalogScale
{
constexpr int32_t FULL_COUNTS = 1000000000;

// FULL_COUNTS over the larger magnitude of low and high when that exceeds 1, else FULL_COUNTS; rounded.
Rational countsPerUnit(double low, double high);
// floor(counts per unit × value + 0.5), held within the 32-bit range (a wide range or a large value
// would leave it).
int32_t point(double countsPerUnit, double value);
// Whether an output of mode 1 (set outside peaks) or 2 (set during a peak) is set.
bool outputSet(int32_t mode, bool inPeak);
}  // namespace YevAnalogScale
